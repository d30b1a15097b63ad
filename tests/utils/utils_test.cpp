#include "common/mvvm/base_view_model.h"
#include "common/mvvm/navigator.h"
#include "common/utils/safe_path.h"
#include "common/utils/secret_text.h"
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
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// Only the name varies between cases; the path and the size of 1 are filler to complete the model.
FileModel named(const QString& name) { return FileModel{name, "/x/" + name, 1, FileModel::extensionOf(name)}; }

// A file that cannot be opened reads as empty, so compare against non-empty content when the
// file's existence matters.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// The last extension decides, without regard to case: "clip.mp4.txt" counts as txt. A name without
// a dot is its own extension, which is why plain "bin" and "mp4" match. Program names such as
// "rendo_stream" must match whole, so adding ".txt" rules them out, whereas "QV_core" may sit
// inside a longer name but must keep its capitals.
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
    // The call itself has to create the Unknown folder under the support path before it can write
    // there.
    const FileWriteResult r = ZyrFileUtil::copyFile("abc", "", "");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, GlobalConfig::appSupportPath + "/Unknown/Unknown.txt");
    EXPECT_EQ(readAll(r.path), "abc");
}

TEST_F(FileHelpers, WritersOverwriteAndCreateFolders) {
    const QString folder = GlobalConfig::appSupportPath + "/deep/er";
    // The long text goes first on purpose. The second write is a single character of three UTF-8
    // bytes, so a writer that did not truncate would leave the tail of the first text behind it.
    ASSERT_TRUE(ZyrFileUtil::saveStringContentToLocal("a much longer text", "list.txt", folder).ok);
    const FileWriteResult r = ZyrFileUtil::saveStringContentToLocal("短", "list.txt", folder);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(readAll(r.path), QString("短").toUtf8()) << "a shorter text leaves only itself";
    const FileWriteResult d = ZyrFileUtil::saveStringContentToLocal("x", "p.txt", "");
    EXPECT_EQ(d.path, GlobalConfig::playListPath + "/p.txt");
}

TEST(LeftoverTemporaries, NamesOfTheWritersTemporaryFiles) {
    const struct {
        const char* name;
        bool leftover;
    } cases[] = {
        {"kill.txt.ACSRTL", true},     {"NetDeviceList.txt.a1B2c3", true}, {"Morning.txt.zzzzzz", true},
        {"kill.txt", false},           {"kill.txt.ACSRT", false},          {"kill.txt.ACSRTLX", false},
        {"kill.txt.ACS-TL", false},    {".txt.ACSRTL", false},             {"kill.mp4.ACSRTL", false},
        {"kill.TXT.ACSRTL", false},    {"kill.ACSRTL", false},             {"kill.txt.ACSRTL.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZyrFileUtil::isLeftoverTemporary(c.name), c.leftover) << c.name;
}

// What the writer leaves while a write is under way is what the clean-up recognises.
TEST_F(FileHelpers, TheWritersTemporaryIsRecognisedAndRemovedAfterAKill) {
    const QString folder = GlobalConfig::appSupportPath + "/UnionData";
    ASSERT_TRUE(QDir().mkpath(folder + "/Disp_01"));
    {
        // Where the file system has no unnamed temporary files, the writer's is a named
        // one beside the target, made from the same "<target>.XXXXXX" template as this.
        QTemporaryFile named(folder + "/kill.txt.XXXXXX");
        ASSERT_TRUE(named.open());
        EXPECT_TRUE(ZyrFileUtil::isLeftoverTemporary(QFileInfo(named.fileName()).fileName()))
            << named.fileName().toStdString();
        named.close();
        named.remove();
        QSaveFile unfinished(folder + "/kill.txt");
        ASSERT_TRUE(unfinished.open(QIODevice::WriteOnly));
        unfinished.write("1,1,0,H,127.0.0.2\n");
        unfinished.flush();
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            EXPECT_TRUE(ZyrFileUtil::isLeftoverTemporary(name)) << name.toStdString();
        }
        unfinished.cancelWriting();
    }
    auto write = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write(folder + "/kill.txt.ACSRTL");
    write(folder + "/Disp_01/list.txt.Ab12Cd");
    write(folder + "/keep.txt");
    write(folder + "/Disp_01/list.txt");
    write(folder + "/photo.jpg.ACSRTL");
    EXPECT_EQ(ZyrFileUtil::removeLeftoverTemporaries(folder), 2);
    EXPECT_FALSE(QFile::exists(folder + "/kill.txt.ACSRTL"));
    EXPECT_FALSE(QFile::exists(folder + "/Disp_01/list.txt.Ab12Cd"));
    EXPECT_TRUE(QFile::exists(folder + "/keep.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/Disp_01/list.txt"));
    EXPECT_TRUE(QFile::exists(folder + "/photo.jpg.ACSRTL")) << "only what the writer of text files leaves";
    EXPECT_EQ(ZyrFileUtil::removeLeftoverTemporaries(GlobalConfig::appSupportPath + "/missing"), 0);
    EXPECT_FALSE(QDir(GlobalConfig::appSupportPath + "/missing").exists());
}

TEST_F(FileHelpers, RefusesNamesThatAreNotOneSafeSegment) {
    // The explicit length of 5 keeps the NUL and the x after it; without it the string would end
    // at "nul" and be an ordinary name.
    for (const QString& bad : {QString("../escape.txt"), QString("a/b.txt"), QString(".."), QString("."),
                               QString("a\\b"), QString::fromLatin1("nul\0x", 5), QString("line\nbreak"),
                               QString("tab\tname")}) {
        // The target is the "safe" subfolder, so "../escape.txt" would land directly in the
        // support folder if it were accepted. The existence check after the loop looks at exactly
        // that place.
        const FileWriteResult r = ZyrFileUtil::copyFile("x", bad, GlobalConfig::appSupportPath + "/safe");
        EXPECT_FALSE(r.ok) << bad.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(ZyrFileUtil::saveStringContentToLocal("x", bad, GlobalConfig::appSupportPath).ok);
    }
    EXPECT_FALSE(QFile::exists(GlobalConfig::appSupportPath + "/escape.txt"));
    // The rule is about separators, dot names and control characters, so spaces and non-ASCII
    // letters must still be accepted.
    EXPECT_TRUE(ZyrFileUtil::copyFile("x", "名字 with spaces.mp4", GlobalConfig::appSupportPath + "/safe").ok);
}

TEST_F(FileHelpers, ReadContentOfAMissingPathCreatesNothing) {
    const QString path = GlobalConfig::appSupportPath + "/missing/file.txt";
    EXPECT_EQ(ZyrFileUtil::readContent(path), "");
    // Reading must not create the parent folder as a side effect, unlike the writers, which create
    // folders as they need them.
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
    // The answers are used up in order: two files for the first pickFiles call, then an empty
    // list, which stands for a cancelled dialog.
    platform.filePicker->answers.push_back({{"Clip.MOV", "/tmp/Clip.MOV", 12}, {"bin", "/tmp/bin", 3}});
    platform.filePicker->answers.push_back({});
    QList<FileModel> got;
    bool answered = false;
    // The callback writes to locals by reference, so the test must wait for the answer before
    // going on.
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
    // The list still held the two files of the first call, so finding it empty proves that the
    // callback ran with an empty list.
    EXPECT_TRUE(got.isEmpty()) << "a cancelled dialog gives nothing";
}

// A wipe overwrites only what its caller alone holds: the secret store's copy, a
// literal or a typed field that shares the buffer stays as it is.
TEST(SecretText, WipesNeverReachAnotherHoldersCopy) {
    const QString password = QStringLiteral("31415926");
    QString kept(password.constData(), password.size());
    QString shared = kept;
    wipeSecret(shared);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(kept, password);
    QString literal = QStringLiteral("27182818");  // read-only data
    wipeSecret(literal);
    EXPECT_TRUE(literal.isEmpty());
    QString alone(password.constData(), password.size());
    wipeSecret(alone);
    EXPECT_TRUE(alone.isEmpty());

    QByteArray bytes = password.toUtf8();
    QByteArray sharedBytes = bytes;
    wipeSecret(sharedBytes);
    EXPECT_TRUE(sharedBytes.isEmpty());
    EXPECT_EQ(bytes, "31415926");

    {
        const SecretText held(kept);
        EXPECT_EQ(held.text(), password);
        EXPECT_TRUE(kept.isDetached()) << "the holder has a buffer of its own";
        QByteArray utf8 = held.toUtf8();
        EXPECT_TRUE(utf8.isDetached());
        EXPECT_EQ(utf8, "31415926");
    }
    EXPECT_EQ(kept, password) << "the holder's wipe left the caller's text alone";

    {
        const SecretBytes frame(bytes);
        EXPECT_TRUE(bytes.isDetached()) << "the holder has a buffer of its own";
        QByteArray first = frame.copy();
        QByteArray second = frame.copy();
        EXPECT_TRUE(first.isDetached() && second.isDetached());
        wipeSecret(first);
        EXPECT_EQ(second, "31415926") << "every send gets its own copy";
    }
    EXPECT_EQ(bytes, "31415926");
}

TEST(SafePathTest, JoinStaysInsideItsRoot) {
    EXPECT_EQ(SafePath::join("/r", "a.txt").value_or(""), "/r/a.txt");
    EXPECT_FALSE(SafePath::join("/r", "..").has_value());
    EXPECT_FALSE(SafePath::join("/r", "").has_value());
    EXPECT_TRUE(SafePath::isInside("/r", "/r/a/b"));
    // The comparison is by whole path segments: "/rx/a" begins with the characters "/r" but is a
    // sibling folder. In the next case ".." is resolved first, which turns the path into "/etc".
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
    // The start value 0 is neither the default 1200 nor the stored 1920, so it shows whether the
    // callback has run. The check straight after the call proves that it does not run inside it.
    SpUtil::getInt("resolutionWidth", 1200, [&](int v) { asyncWidth = v; });
    EXPECT_EQ(asyncWidth, 0) << "the asynchronous read answers later";
    ASSERT_TRUE(waitUntil([&] { return asyncWidth != 0; }));
    EXPECT_EQ(asyncWidth, 1920);
}

TEST_F(Preferences, DisplayPasswordsCannotReachOtherSecretsOrPreferences) {
    bool saved = false;
    // The Wi-Fi password is stored first and the two display passwords after it. If either display
    // shared its entry, the read further down would return that display's password. Waiting after
    // each save keeps the order fixed.
    PcSpUtil::saveSecret(PcSpUtil::wifiPasswordKey(), "wifi-secret", [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    saved = false;
    // A display that happens to be called like the Wi-Fi password's key.
    PcSpUtil::saveDevicePassword("wifiPassword", "127.0.0.1", "display-secret", [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    saved = false;
    // This uses the same address as the display before it, with the key itself as the name. If
    // both names led to one entry, reading back "wifiPassword" would give "other" instead of
    // "display-secret".
    PcSpUtil::saveDevicePassword(PcSpUtil::wifiPasswordKey(), "127.0.0.1", "other", [&](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));

    // Starting from "unset" lets the wait recognise any answer, including the empty one given for
    // a password that was never stored.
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
// Adds nothing to the base; the dialogs need a view model, and calling back() on it closes the top
// dialog.
class DialogViewModel : public ViewModelBase {};
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(1200, 1000);
        host.show();
        Navigator::instance().setHost(&host);
    }
    // Null means either that no dialog is open or that the top one has no such button, so tests
    // look buttons up afresh after a click that may close the box.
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
    // The sure button runs its action and nothing more; closing is left to that action. The cancel
    // button below does both: it runs its action and closes the box.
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
    // The dialog's parent is the barrier that covers the host. A click near its corner misses the
    // box, so it counts as a click outside.
    QWidget* barrier = Navigator::instance().topDialog()->parentWidget();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_EQ(sure + cancel, 0);

    DialogUtil::showCustomDialog(new QLabel("content"), 200, vm, 300, false, [&](QVariant r) { closedWith = r; });
    // The second dialog has a barrier of its own, so the pointer must be fetched again; the first
    // one belonged to the dialog just closed.
    barrier = Navigator::instance().topDialog()->parentWidget();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Navigator::instance().dialogCount(), 1) << "not dismissible";
    // back() still closes a box that ignores outside clicks, and its third argument is what the
    // close callback receives.
    vm.back(true, false, "done");
    EXPECT_EQ(closedWith.toString(), "done");
}

TEST_F(Dialogs, ToastShowsAfterOneSecondForOneAndAHalf) {
    ManualDelays delays;
    QStringList seen;
    ToastUtil::setObserver([&](const QString& m, bool ok) { seen << m + (ok ? "+" : "-"); });
    ToastUtil::showPcToast(&host, "hello", true);
    // The observer is shared by all toasts and captures a local list, so it is removed as soon as
    // the request is made. The list is already filled here because the observer is told at the
    // request, not when the toast appears.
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
    // No delay may be left waiting once the toast has gone.
    EXPECT_TRUE(delays.pending().isEmpty());
}
