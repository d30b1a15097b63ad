/*
 * Checks how DownloadMessageSaver puts a download on disk under the name it is given. The tests
 * call begin, write and commit, or leave out the commit, and then read the folder back to see what
 * is there. Savers made without an argument write into the folder the fixture takes from
 * GlobalConfig::audioSyncPath. New files, replaced files, refused names and a folder that cannot
 * be created are covered.
 */
#include "config/global_config.h"
#include "socket/download_message_saver.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace testing_support;

namespace {
// A file that cannot be opened yields a marker text, so a missing file is not mistaken for an
// empty one.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
QStringList entries(const QString& folder) {
    // Hidden and system entries are listed too, so a leftover temporary file would show even under
    // a dot name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}  // namespace

class SaverTest : public ::testing::Test {
protected:
    FakePlatform platform;
    // Members are initialised in declaration order, so this copies the path as it stands after
    // platform is constructed.
    QString folder = GlobalConfig::audioSyncPath;
};

TEST_F(SaverTest, WritesIntoTheAudioSyncFolderOnlyWhenCommitted) {
    DownloadMessageSaver saver;  // the audio-sync folder, created when missing
    ASSERT_FALSE(QDir(folder).exists());
    ASSERT_TRUE(saver.begin("clip.mp4"));
    EXPECT_TRUE(saver.write("part one, "));
    EXPECT_TRUE(saver.write("part two"));
    // Nothing carries the name before the file is whole.
    EXPECT_FALSE(QFile::exists(folder + "/clip.mp4"));
    const FileWriteResult saved = saver.commit();
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.path, folder + "/clip.mp4");
    EXPECT_EQ(contentOf(folder + "/clip.mp4"), "part one, part two");
    EXPECT_EQ(entries(folder), QStringList{"clip.mp4"});
}

TEST_F(SaverTest, EmptyNameIsSavedAsUnknownTxt) {
    DownloadMessageSaver saver;
    ASSERT_TRUE(saver.begin(""));
    saver.write("x");
    ASSERT_TRUE(saver.commit().ok);
    EXPECT_EQ(contentOf(folder + "/Unknown.txt"), "x");
}

TEST_F(SaverTest, ReplacesAnOlderCopyOnlyWithAWholeOne) {
    QDir().mkpath(folder);
    QFile old(folder + "/song.mp4");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old copy");
    old.close();

    {
        DownloadMessageSaver broken;
        ASSERT_TRUE(broken.begin("song.mp4"));
        broken.write("half of a new");
        broken.discard();
    }
    EXPECT_EQ(contentOf(folder + "/song.mp4"), "old copy");
    {
        DownloadMessageSaver dropped;  // destroyed without commit
        ASSERT_TRUE(dropped.begin("song.mp4"));
        dropped.write("never finished");
    }
    EXPECT_EQ(contentOf(folder + "/song.mp4"), "old copy");
    EXPECT_EQ(entries(folder), QStringList{"song.mp4"});

    DownloadMessageSaver saver;
    ASSERT_TRUE(saver.begin("song.mp4"));
    saver.write("new copy");
    ASSERT_TRUE(saver.commit().ok);
    EXPECT_EQ(contentOf(folder + "/song.mp4"), "new copy");
    EXPECT_EQ(entries(folder), QStringList{"song.mp4"});
}

TEST_F(SaverTest, RefusesNamesThatAreNotOneFileName) {
    // The first name would resolve to escape.txt in this parent folder, so the parent is looked at
    // as well.
    const QString parent = QFileInfo(folder).absolutePath();
    const QStringList names = {"../escape.txt", "sub/file.txt", "..", ".", QString("nul") + QChar(0) + "x",
                               "tab\tname", "line\nbreak", "back\\slash", "/abs.txt", QString(QChar(0x7F))};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        DownloadMessageSaver saver;
        EXPECT_FALSE(saver.begin(name));
        // A refused begin leaves the saver failed, and the write and commit that follow are
        // refused too.
        EXPECT_TRUE(saver.failed());
        EXPECT_FALSE(saver.write("data"));
        EXPECT_FALSE(saver.commit().ok);
    }
    EXPECT_FALSE(QFile::exists(parent + "/escape.txt"));
    EXPECT_TRUE(entries(folder).isEmpty());
}

TEST_F(SaverTest, AFolderThatCannotBeMadeFails) {
    // A file stands where the folder should be.
    const QString blocked = QFileInfo(folder).absolutePath() + "/blocked";
    QDir().mkpath(QFileInfo(blocked).absolutePath());
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A directory cannot be made beneath a regular file, so begin has to fail here.
    DownloadMessageSaver saver(blocked + "/inner");
    EXPECT_FALSE(saver.begin("a.mp4"));
    EXPECT_FALSE(saver.commit().ok);
}
