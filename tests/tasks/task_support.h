/*
 * Lets task tests convert with the installed ffmpeg and upload to peers on loopback. SetUp finds
 * ffmpeg and makes the fixture's link settings current; each display added afterwards enters its
 * port there and sets them again. A test therefore adds its displays before it starts a run, and
 * makes the matching device from the same address. TearDown lets go of the devices before it
 * resets the settings they were used with.
 */
#pragma once
// The tasks against fake displays on loopback: each display an upload peer of its own
// on 127.0.0.N, the real ffmpeg, short clips it makes, and the messages of the seam.
#include "config/global_config.h"
#include "device/device_link_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "fake_upload_server.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/user_message_recorder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace task_test {
using namespace testing_support;

class TaskFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(clips.isValid());
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without ffmpeg;
        // TearDown still runs.
        GlobalConfig::ffmpegPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ASSERT_FALSE(GlobalConfig::ffmpegPath.isEmpty()) << "the tests need ffmpeg";
        link.connectTimeoutMs = 1500;
        DeviceLinkConfig::setCurrent(link);
    }
    void TearDown() override {
        DeviceManager::instance().releaseAllDevice();
        turn();
        DeviceLinkConfig::resetCurrent();
        GlobalConfig::ffmpegPath.clear();
    }

    // A display's upload peer on `address`.
    FakeUploadServer& addDisplay(const QString& address) {
        // The deque holds pointers, so references handed out earlier stay valid as more displays
        // are added.
        servers.push_back(std::make_unique<FakeUploadServer>());
        // Port 0 lets the system pick a free port, which is known only after listen(); hence
        // setPort comes later.
        EXPECT_TRUE(servers.back()->listen(QHostAddress(address), 0));
        link.setPort(address, DeviceLinkKind::upload, servers.back()->port());
        DeviceLinkConfig::setCurrent(link);
        return *servers.back();
    }
    static std::shared_ptr<HoloDevice> deviceAt(const QString& address, const QString& name) {
        return std::make_shared<HoloDevice>(address, true, name);
    }

    // A short moving picture made by ffmpeg, in the container its name's extension gives.
    FileModel clip(const QString& name, const QString& size = QStringLiteral("64x64")) {
        const QString path = clips.filePath(name);
        QProcess p;
        // 0.3 s at 10 frames a second is three frames. With -y, a clip of the same name is
        // overwritten instead of ffmpeg asking.
        p.start(GlobalConfig::ffmpegPath, {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc=size=" + size + ":rate=10:duration=0.3", "-c:v", "mpeg4", path});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return FileModel{name, path, QFileInfo(path).size(), FileModel::extensionOf(name)};
    }
    FileModel bytes(const QString& name, const QByteArray& content) {
        QFile f(clips.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        return FileModel{name, f.fileName(), content.size(), FileModel::extensionOf(name)};
    }

    FakePlatform platform;
    UserMessageRecorder messages;
    DeviceLinkConfig link;
    QTemporaryDir clips;
    std::deque<std::unique_ptr<FakeUploadServer>> servers;
};

}  // namespace task_test
