#include "common/mvvm/base_view_model.h"
#include "common/mvvm/navigator.h"
#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/manual_delays.h"
#include "utils/dialog_util.h"
#include "utils/pc_sp_util.h"
#include "utils/toast_util.h"
#include "utils/zyr_file_util.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
FileModel named(const QString& name) { return FileModel{name, "/x/" + name, 1, FileModel::extensionOf(name)}; }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(FileKinds, SupportedMediaAndProgramFiles) {
    struct Case { const char* name; bool media; bool program; };
    const Case cases[] = {
        {"Movie.MP4", true, false},     {"clip.mp4.txt", false, false}, {"firmware.BIN", false, true},
        {"a_QV_core_b.zip", false, true}, {"qv_core.zip", false, false}, {"rendo_stream", false, true},
        {"QV_watchdog", false, true},   {"startup_seq", false, true},   {"rendo_build", false, true},
        {"rendo_stream.txt", false, false}, {"bin", false, true},       {"mp4", true, false},
        {"app.apk", false, true},       {"core.pof", false, true},      {"pic.JPEG", true, false},
        {"anim.gif", true, false},      {"x.webm", true, false},        {"noext", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZyrFileUtil::isSupportFile(named(c.name)), c.media) << c.name;
        EXPECT_EQ(ZyrFileUtil::isUpdateFile(named(c.name)), c.program) << c.name;
    }
}

class FileHelpers : public ::testing::Test {
protected:
    FakePlatform platform;
};

TEST_F(FileHelpers, CopyFileDefaultsCreateTheUnknownFolder) {
    const FileWriteResult r = ZyrFileUtil::copyFile("abc", "", "");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, GlobalConfig::appSupportPath + "/Unknown/Unknown.txt");
    EXPECT_EQ(readAll(r.path), "abc");
}

TEST_F(FileHelpers, WritersOverwriteAndCreateFolders) {
    const QString folder = GlobalConfig::appSupportPath + "/deep/er";
    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal("a much longer text", "list.txt", folder).ok);
    const FileWriteResult r = ZyrFileUtil::saveStringContentToLocal("短", "list.txt", folder);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(readAll(r.path), QString("短").toUtf8()) << "a shorter text leaves only itself";
    const FileWriteResult d = ZyrFileUtil::saveStringContentToLocal("x", "p.txt", "");
    EXPECT_EQ(d.path, GlobalConfig::playListPath + "/p.txt");
}

TEST_F(FileHelpers, RefusesNamesThatAreNotOneSafeSegment) {
    for (const QString& bad : {QString("../escape.txt"), QString("a/b.txt"), QString(".."), QString("."),
                               QString("a\\b"), QString::fromLatin1("nul\0x", 5), QString("line\nbreak"),
                               QString("tab\tname")}) {
        const FileWriteResult r = ZyrFileUtil::copyFile("x", bad, GlobalConfig::appSupportPath + "/safe");
        EXPECT_FALSE(r.ok) << bad.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(ZyrFileUtil::saveStringContentToLocal("x", bad, GlobalConfig::appSupportPath).ok);
    }
    EXPECT_FALSE(QFile::exists(GlobalConfig::appSupportPath + "/escape.txt"));
    EXPECT_TRUE(ZyrFileUtil::copyFile("x", "名字 with spaces.mp4", GlobalConfig::appSupportPath + "/safe").ok);
}

TEST_F(FileHelpers, ReadContentOfAMissingPathCreatesNothing) {
    const QString path = GlobalConfig::appSupportPath + "/missing/file.txt";
    EXPECT_EQ(ZyrFileUtil::readContent(path), "");
    EXPECT_FALSE(QDir(GlobalConfig::appSupportPath + "/missing").exists());
}

TEST_F(FileHelpers, SaveAssetsFileCopiesTheSplashVideoIntoDocuments) {
    const auto path = ZyrFileUtil::saveAssetsFile("assets/videos/Orvanta.mp4");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, platform.folders->documents() + "/Orvanta.mp4");
    EXPECT_EQ(GlobalConfig::splashVideoPath, *path);
    EXPECT_GT(QFileInfo(*path).size(), 1000);
    EXPECT_FALSE(ZyrFileUtil::saveAssetsFile("assets/videos/none.mp4").has_value());

    // An equal copy is not written again; a changed one is replaced.
    const QByteArray asset = *ZyrFileUtil::readAsset("assets/videos/Orvanta.mp4");
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile f(*path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(ZyrFileUtil::saveAssetsFile("assets/videos/Orvanta.mp4"), path);
    EXPECT_EQ(QFileInfo(*path).lastModified(), old) << "the equal copy stays untouched";
    QByteArray changed = asset;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x5A);
    {
        QFile f(*path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(changed);
    }
    ASSERT_EQ(ZyrFileUtil::saveAssetsFile("assets/videos/Orvanta.mp4"), path);
    QFile copy(*path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), asset) << "a changed copy is written again";
}

TEST_F(FileHelpers, PickFilesMapsTheDialogsAnswer) {
    platform.filePicker->answers.push_back({{"Clip.MOV", "/tmp/Clip.MOV", 12}, {"bin", "/tmp/bin", 3}});
    platform.filePicker->answers.push_back({});
    QList<FileModel> got;
    bool answered = false;
    ZyrFileUtil::pickFiles(true, "title", [&](QList<FileModel> f) { got = f; answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].extension, "MOV");
    EXPECT_EQ(got[0].size, 12);
    EXPECT_EQ(got[1].extension, "bin");
    EXPECT_EQ(platform.filePicker->lastTitle, "title");
    answered = false;
    ZyrFileUtil::pickFiles(false, QString(), [&](QList<FileModel> f) { got = f; answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(got.isEmpty()) << "a cancelled dialog gives nothing";
}

TEST(SafePathTest, JoinStaysInsideItsRoot) {
    EXPECT_EQ(SafePath::join("/r", "a.txt").value_or(""), "/r/a.txt");
    EXPECT_FALSE(SafePath::join("/r", "..").has_value());
    EXPECT_FALSE(SafePath::join("/r", "").has_value());
    EXPECT_TRUE(SafePath::isInside("/r", "/r/a/b"));
    EXPECT_FALSE(SafePath::isInside("/r", "/rx/a"));
    EXPECT_FALSE(SafePath::isInside("/r", "/r/../etc"));
    EXPECT_TRUE(SafePath::isSafeCsvField("name 1"));
    EXPECT_FALSE(SafePath::isSafeCsvField("a,b"));
    EXPECT_FALSE(SafePath::isSafeCsvField("a\nb"));
}

class Preferences : public ::testing::Test {
protected:
    FakePlatform platform;
};

TEST_F(Preferences, DefaultsOnAFreshInstallation) {
    EXPECT_EQ(PcSpUtil::getString("ffmpegPath"), "");
    EXPECT_EQ(PcSpUtil::getInt("resolutionWidth", 1200), 1200);
    EXPECT_TRUE(PcSpUtil::saveString("ffmpegPath", "/usr/bin/ffmpeg"));
    PcSpUtil::saveInt("resolutionWidth", 1920);
    EXPECT_EQ(PcSpUtil::getString("ffmpegPath"), "/usr/bin/ffmpeg");
    EXPECT_EQ(PcSpUtil::getInt("resolutionWidth", 1200), 1920);
    int asyncWidth = 0;
    SpUtil::getInt("resolutionWidth", 1200, [&](int v) { asyncWidth = v; });
    EXPECT_EQ(asyncWidth, 0) << "the asynchronous read answers later";
    ASSERT_TRUE(waitUntil([&] { return asyncWidth != 0; }));
    EXPECT_EQ(asyncWidth, 1920);
}

TEST_F(Preferences, DisplayPasswordsCannotReachOtherSecretsOrPreferences) {
    bool saved = false;
    PcSpUtil::saveSecret(PcSpUtil::wifiPasswordKey(), "wifi-secret", [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    saved = false;
    // A display that happens to be called like the Wi-Fi password's key.
    PcSpUtil::saveDevicePassword("wifiPassword", "127.0.0.1", "display-secret", [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    saved = false;
    PcSpUtil::saveDevicePassword(PcSpUtil::wifiPasswordKey(), "127.0.0.1", "other", [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));

    QString wifi = "unset";
    PcSpUtil::getSecret(PcSpUtil::wifiPasswordKey(), [&](QString v) { wifi = v; });
    ASSERT_TRUE(waitUntil([&] { return wifi != "unset"; }));
    EXPECT_EQ(wifi, "wifi-secret");
    QString display = "unset";
    PcSpUtil::getDevicePassword("wifiPassword", "127.0.0.1", [&](QString v) { display = v; });
    ASSERT_TRUE(waitUntil([&] { return display != "unset"; }));
    EXPECT_EQ(display, "display-secret");
    QString none = "unset";
    PcSpUtil::getDevicePassword("never-stored", "127.0.0.1", [&](QString v) { none = v; });
    ASSERT_TRUE(waitUntil([&] { return none != "unset"; }));
    EXPECT_EQ(none, "");
    EXPECT_TRUE(platform.preferences->strings.isEmpty()) << "no secret lands in the preferences";
}

namespace {
class DialogViewModel : public ViewModelBase {};
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(1200, 1000);
        host.show();
        Navigator::instance().setHost(&host);
    }
    QPushButton* button(const char* name) {
        QWidget* top = Navigator::instance().topDialog();
        return top ? top->findChild<QPushButton*>(name) : nullptr;
    }
    FakePlatform platform;
    QWidget host;
    DialogViewModel vm;
};

TEST_F(Dialogs, SureRunsOnlyItsActionAndLeavesTheBoxOpen) {
    int sure = 0, cancel = 0;
    DialogUtil::showDialog("message", 300, [&] { ++sure; }, "title", vm, 500, [&] { ++cancel; });
    ASSERT_NE(button("sureButton"), nullptr);
    ASSERT_NE(button("cancelButton"), nullptr);
    button("sureButton")->click();
    EXPECT_EQ(sure, 1);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(Navigator::instance().dialogCount(), 1);
    button("cancelButton")->click();
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
}

TEST_F(Dialogs, WithoutCancelButtonOnlySureIsShown) {
    DialogUtil::showDialog("m", 300, [&] { vm.back(); }, "t", vm, 500, {}, false);
    EXPECT_EQ(button("cancelButton"), nullptr);
    QPushButton* sure = button("sureButton");
    ASSERT_NE(sure, nullptr);
    sure->click();
    EXPECT_EQ(Navigator::instance().dialogCount(), 0) << "an action that closes the box closes it";
}

TEST_F(Dialogs, ClickOutsideClosesWithoutEitherAction) {
    int sure = 0, cancel = 0;
    QVariant closedWith = "unset";
    DialogUtil::showDialog("m", 300, [&] { ++sure; }, "t", vm, 500, [&] { ++cancel; });
    QWidget* barrier = Navigator::instance().topDialog()->parentWidget();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_EQ(sure + cancel, 0);

    DialogUtil::showCustomDialog(new QLabel("content"), 200, vm, 300, false, [&](QVariant r) { closedWith = r; });
    barrier = Navigator::instance().topDialog()->parentWidget();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Navigator::instance().dialogCount(), 1) << "not dismissible";
    vm.back(true, false, "done");
    EXPECT_EQ(closedWith.toString(), "done");
}

TEST_F(Dialogs, ToastShowsAfterOneSecondForOneAndAHalf) {
    ManualDelays delays;
    QStringList seen;
    ToastUtil::setObserver([&](const QString& m, bool ok) { seen << m + (ok ? "+" : "-"); });
    ToastUtil::showPcToast(&host, "hello", true);
    ToastUtil::setObserver({});
    EXPECT_EQ(seen, QStringList{"hello+"});
    auto toastShown = [&] {
        for (QLabel* l : host.findChildren<QLabel*>())
            if (l->text() == "hello" && l->isVisible()) return true;
        return false;
    };
    turn();
    delays.advance(999);
    EXPECT_FALSE(toastShown());
    delays.advance(1);
    EXPECT_TRUE(toastShown());
    delays.advance(1499);
    turn();
    EXPECT_TRUE(toastShown());
    delays.advance(1);
    ASSERT_TRUE(waitUntil([&] { return !toastShown(); }, 2000)) << "gone 1.5 s after it showed";
    EXPECT_TRUE(delays.pending().isEmpty());
}
