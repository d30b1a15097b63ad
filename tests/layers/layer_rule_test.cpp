// The layer rule of app/README.md holds for every include of app/, and the check
// catches each way of breaking it.
#include "include_layers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The function-local static is filled on the first call and kept until the process ends, so the
// tests that use it read app/core_files.txt once and share one list. The returned reference stays
// valid for both of them.
const layers::CoreFiles& coreFiles() {
    // ORVANTA_SOURCE_DIR has to expand to a string literal: the compiler joins it with the path
    // inside QStringLiteral, and a variable there would not build.
    static const layers::CoreFiles core = layers::readCoreFiles(QStringLiteral(ORVANTA_SOURCE_DIR "/app/core_files.txt"));
    return core;
}

TEST(LayerRule, EveryIncludeOfTheAppGoesDownward) {
    // An unread list ends the test here under its own message. Otherwise the check would run
    // without the core names, and its result would say little about the includes themselves.
    ASSERT_FALSE(coreFiles().isEmpty()) << "app/core_files.txt was not read";
    const QList<layers::Violation> found = layers::check(QStringLiteral(ORVANTA_SOURCE_DIR "/app"), coreFiles());
    // gtest evaluates the streamed message on failure alone, so the text listing the violations
    // costs nothing in a passing run.
    EXPECT_TRUE(found.isEmpty()) << layers::describe(found).toStdString();
}

// A small tree of one file each: what the check says about it.
TEST(LayerRule, TheCheckCatchesEachWayOfBreakingIt) {
    // `file` is both the path of the one file written below the root and the name a violation has
    // to carry. `include` goes between the quotes as it stands. That header is not created, so the
    // verdict has to come from the two paths and the core list.
    struct Case {
        const char* what;
        const char* file;
        const char* include;
        bool breaks;
    };
    // Rows with `breaks` false guard against a rule that is too strict, and many pair with a row
    // that differs in one thing. pages/home/home_page.cpp may include pages/tool/tool_page.h but
    // not pages/tool/tool_view_model.h. For utils/ the folder alone does not settle it:
    // tasks/wall_job.cpp may include utils/zyr_file_util.h but not utils/toast_util.h.
    const Case cases[] = {
        {"device includes a page's view model", "device/password_prompt.cpp", "pages/home/home_view_model.h", true},
        {"socket includes the device link", "socket/file_upload_link.cpp", "device/holo_device.h", true},
        {"the framework includes CommonModel", "common/mvvm/base_view_model.cpp", "mvvm/common_model.h", true},
        {"a record includes the framework", "model/device_info.cpp", "common/mvvm/rx.h", true},
        {"a view model includes a page", "pages/home/home_view_model.cpp", "pages/home/home_page.h", true},
        {"a view model includes a widget of its screen", "pages/playList/play_list_view_model.cpp",
         "pages/playList/play_list_controls.h", true},
        {"a file in a folder the rule does not know", "gadgets/thing.cpp", "model/file_model.h", true},
        {"a page includes another screen's page", "pages/playList/play_list_page.cpp", "pages/union/union_page.h",
         true},
        {"a page includes another screen's view model", "pages/paramsConfig/params_config_page.cpp",
         "pages/union/union_view_model.h", true},
        {"a widget of a screen includes another screen's page", "pages/union/union_main_view.cpp",
         "pages/playList/play_list_page.h", true},
        {"a dialog of a screen includes another screen's view model", "pages/union/union_editor_dialog.cpp",
         "pages/connectDevice/connect_device_view_model.h", true},
        {"Home's pane includes another screen's view model", "pages/home/home_page.cpp",
         "pages/tool/tool_view_model.h", true},
        {"the union screen includes a page it does not host", "pages/union/union_page.cpp",
         "pages/tool/tool_page.h", true},
        {"Home's pane shows a screen's page", "pages/home/home_page.cpp", "pages/tool/tool_page.h", false},
        {"the union screen hosts a display's play list", "pages/union/union_page.cpp",
         "pages/playList/play_list_page.h", false},
        {"a page includes its own view model", "pages/union/union_page.h", "pages/union/union_view_model.h", false},
        {"a page draws with a control of another screen", "pages/audioSync/audio_sync_page.cpp",
         "pages/playList/play_list_controls.h", false},
        {"the device link shows a toast", "device/holo_device.cpp", "utils/toast_util.h", true},
        {"the transcoder shows a toast", "transcode/union_cut_job.cpp", "utils/toast_util.h", true},
        {"CommonModel shows a toast", "mvvm/common_model.cpp", "utils/toast_util.h", true},
        {"a page shows a toast", "pages/union/union_file_actions.cpp", "utils/toast_util.h", false},
        {"the device link tells the user through the seam", "device/holo_device.cpp",
         "common/utils/user_messages.h", false},
        {"a page includes the device link", "pages/playList/play_list_page.cpp", "device/holo_device.h", false},
        {"a view model includes another screen's view model", "pages/playList/play_list_view_model.cpp",
         "pages/home/home_view_model.h", false},
        {"a view model includes a plain type of its screen", "pages/playList/play_list_view_model.h",
         "pages/playList/play_list_page_type.h", false},
        {"a view model includes a helper of its screen", "pages/paramsConfig/params_config_view_model.h",
         "pages/paramsConfig/coalesced_send.h", false},
        {"a view model opens a dialog of its screen", "pages/union/union_view_model.cpp",
         "pages/union/union_editor_dialog.h", false},
        {"CommonModel includes the device link", "mvvm/common_model.cpp", "device/holo_device.h", false},
        {"the device link includes a small helper", "device/holo_device.cpp", "common/utils/guarded_call.h", false},
        {"a task includes a page's view model", "tasks/media_upload.cpp", "pages/playList/play_list_view_model.h",
         true},
        {"a task shows a toast", "tasks/wall_job.cpp", "utils/toast_util.h", true},
        {"a task opens a dialog", "tasks/wall_job.cpp", "utils/dialog_util.h", true},
        {"a task shows the busy overlay", "tasks/media_upload.cpp", "common/view/widget/busy_overlay.h", true},
        {"a task includes a common control", "tasks/media_upload.cpp", "widget/video_view.h", true},
        {"a task calls CommonModel", "tasks/media_upload.cpp", "mvvm/common_model.h", false},
        {"a task tells the user through the seam", "tasks/wall_job.cpp", "common/utils/user_messages.h", false},
        {"a task uses a file helper", "tasks/wall_job.cpp", "utils/zyr_file_util.h", false},
        {"a view model runs a task", "pages/union/union_view_model.cpp", "tasks/wall_job.h", false},
        {"CommonModel includes a task", "mvvm/common_model.cpp", "tasks/media_upload.h", true},
        {"an outside library in quotes", "device/holo_device.cpp", "mpv/client.h", false},
        {"the device link includes the page framework", "device/holo_device.cpp", "common/mvvm/base_view_model.h",
         true},
        {"a transfer includes a common control", "socket/socket_manager.cpp", "common/view/widget/image_widget.h",
         true},
        {"a core helper includes the dialog service beside it", "utils/zyr_file_util.cpp", "utils/dialog_util.h",
         true},
        {"the core's translations include a toast", "common/translation/string_extension.cpp",
         "utils/toast_util.h", true},
        {"CommonModel includes its base model", "mvvm/common_model.h", "common/mvvm/base_model.h", false},
        {"the transcoder includes the translations", "transcode/union_cut_job.cpp",
         "common/translation/string_extension.h", false},
        {"a core helper includes the preferences", "utils/zyr_file_util.cpp", "utils/pc_sp_util.h", false},
        {"the framework includes a core helper", "common/mvvm/base_view_model.cpp", "utils/pc_sp_util.h", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, removed at the end of the pass. A file left from an earlier
        // row would add its own violation to a row that expects none.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        // QFile::open does not create folders, so a parent such as pages/home has to exist first.
        ASSERT_TRUE(QDir(root.path()).mkpath(QFileInfo(c.file).path()));
        QFile f(root.filePath(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starting with a QByteArray makes each + append text, as two plain literals cannot be
        // added. The angle-bracket include is written for every row, so the rows that expect no
        // violation also show that it is not reported.
        f.write(QByteArray("#pragma once\n#include <QString>\n#include \"") + c.include + "\"\n");
        // Closing flushes the buffered text to disk before the check reads it. The destructor of
        // `f` would come too late, at the end of the pass.
        f.close();
        const QList<layers::Violation> found = layers::check(root.path(), coreFiles());
        // Asks for at least one violation, not for an exact number. ASSERT also protects
        // found.at(0) below, which needs a non-empty list. It leaves the whole test, so rows after
        // a failing one do not run.
        ASSERT_EQ(!found.isEmpty(), c.breaks) << layers::describe(found).toStdString();
        if (c.breaks) {
            EXPECT_EQ(found.at(0).file, QString::fromLatin1(c.file));
        }
    }
}

// An include without a folder is read next to the including file.
TEST(LayerRule, IncludesBesideTheFileAreReadFromItsFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("socket") && QDir(root.path()).mkpath("pages/home"));
    // ASSERT_TRUE returns from the lambda only, not from the test. The QFile is destroyed at the
    // end of each call, which closes it, so the text is on disk before the check starts.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("socket/link.h", "#pragma once\n");
    // "link.h" names no folder, so it has to be taken as socket/link.h. That include stays within
    // socket/ and must give no violation.
    write("socket/link.cpp", "#include \"link.h\"\n");
    write("pages/home/home_page.h", "#pragma once\n");
    // From socket/, "../pages/home/home_page.h" leads to pages/home/home_page.h, so a file of
    // socket/ reaches up to a page and breaks the rule.
    write("socket/bad.cpp", "#include \"../pages/home/home_page.h\"\n");
    // The core list is left at its default here, as none of the four files lies in utils/ or
    // common/.
    const QList<layers::Violation> found = layers::check(root.path());
    ASSERT_EQ(found.size(), 1) << layers::describe(found).toStdString();
    EXPECT_EQ(found.at(0).file, QStringLiteral("socket/bad.cpp"));
    // `included` holds the path from the root with the ".." resolved, not the text between the
    // quotes.
    EXPECT_EQ(found.at(0).included, QStringLiteral("pages/home/home_page.h"));
}

}  // namespace
