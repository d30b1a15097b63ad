// What the display settings, the transcoder and the union cut tell the user through the
// user-message seam, shown as the window's toast and the command line's note show it:
// in the user's language, each a whole sentence with its name, value or path in place.
#include "common/translation/string_extension.h"
#include "config/global_config.h"
#include "mvvm/display_settings.h"
#include "support/shipped_table.h"
#include "transcode/transcode_manager.h"
#include "transcode_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <functional>

using namespace transcode_testing;

namespace {

// Turns each operation into the sentence the user would read. The helpers that start operations
// are public because the lambdas of the case table, which lie outside the class, call them through
// a reference to the fixture.
class MessagesInLanguage : public TranscodeFixture {
protected:
    void SetUp() override {
        TranscodeFixture::SetUp();
        // Saved after the base SetUp and put back before the base TearDown, so the base class
        // finds the value it left.
        savedTranscodePath = GlobalConfig::transcodePath;
        // A folder below the inputs, which is why the expected paths read {in}/work/output.
        GlobalConfig::transcodePath = inputPath("work");
    }
    void TearDown() override {
        GlobalConfig::transcodePath = savedTranscodePath;
        TranscodeFixture::TearDown();
    }

    // The first message told by the operation `trigger` starts, as the user reads it,
    // once the operation has answered.
    QString firstMessage(const std::function<void()>& trigger) {
        // Messages and flag are cleared before the trigger, so an operation that answers while it
        // is being started is still seen.
        messages.list.clear();
        *ended = false;
        trigger();
        // Waits for both the answer and a message, in whichever order they come. On a timeout the
        // text returned matches no expected sentence, so the case fails there instead of reading
        // first() from an empty list.
        if (!testing_support::waitUntil([&] { return *ended && !messages.list.isEmpty(); }, 30000))
            return "<nothing told>";
        testing_support::drainQueued();
        const UserMessage& m = messages.list.first();
        // The key is translated here, after the wait, so the table of the language under test must
        // still be loaded. A message without a key is already a finished text.
        return m.key.isEmpty() ? m.text : StringExtension::tr(m.key);
    }

public:
    // What the cases below start.
    using TranscodeFixture::inputPath;
    using TranscodeFixture::makeFile;

    void setting(const char* name, const char* text) {
        CommonModel model;
        // The callback holds its own share of the flag, so a late answer writes to memory that is
        // still alive, even after the fixture is gone.
        DisplaySettings::set(QString::fromUtf8(name), QString::fromUtf8(text), model,
                             [e = ended](const ResponseModel<bool>&) { *e = true; }, nullptr);
    }
    // The resolution is a parameter because the wide display takes another path, which needs the
    // source's size first.
    void convert(const QString& path, const QString& resolution = QStringLiteral("512x512")) {
        TranscodeManager::transcode(
            path, [e = ended](bool, std::optional<FileModel>) { *e = true; }, display("Orvanta_ke54", resolution, "1M"));
    }
    void cut(const QString& path, int rows, int columns) {
        // The end can be reported through either of two callbacks; both set the same flag. Mind
        // the order in the call: columns come early in the list, rows after the first callback.
        auto e = ended;
        TranscodeManager::unionCutTransCode(
            path, "1M", columns, 720, {}, "720", [e](bool, const QString&, const TranscodeManager::UnionTiles&) { *e = true; },
            rows, "hall", {}, [e] { *e = true; });
    }
    // ffmpeg as a script; `convert` runs with $out as the output of a conversion.
    void ffmpegDoing(const QString& convert) {
        // The loop leaves `out` at the last argument, without a leading "file:": file:/x/clip.mp4
        // becomes /x/clip.mp4. A call with two arguments or fewer exits with 1 before `convert` is
        // reached, so the snippet runs only for longer command lines.
        GlobalConfig::ffmpegPath =
            makeScript("ffmpeg", "for a in \"$@\"; do out=\"${a#file:}\"; done\nif [ \"$#\" -le 2 ]; then exit 1; fi\n" +
                                     convert);
    }

protected:
    QString savedTranscodePath;
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);  // the operation has answered
};

// What Qt says of the run of `program` (set-up only: it waits for the end).
QString qtSays(const QString& program, const QStringList& arguments) {
    // For a program that cannot start, the wait returns false and errorString() holds the reason.
    // The text depends on the translation loaded at the time, so call this after the language is
    // set.
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return p.errorString();
}

// One failure and its sentence in three languages. The trigger receives the fixture as an argument
// because the table is built before any fixture exists.
struct Case {
    const char* what;
    std::function<void(MessagesInLanguage&)> trigger;
    // "{in}" stands for the inputs' folder; "{not started}" and "{crashed}" for what Qt
    // says, in that language, of a program that cannot start and of one that crashes.
    const char* zh;
    const char* en;
    const char* ru;
};

// Triggers may change the ffmpeg path, the transcode folder and the stall time without putting
// them back; the test restores those three after each run. A trigger that changes any other global
// has to have it restored there as well.
const Case kCases[] = {
    {"a number out of range", [](MessagesInLanguage& t) { t.setting("brightness", "16"); },
     "brightness 只接受 0 到 15 之间的整数，而不是“16”", "brightness takes a whole number from 0 to 15, not \"16\"",
     "brightness принимает целое число от 0 до 15, а не «16»"},
    {"neither on nor off", [](MessagesInLanguage& t) { t.setting("hotspot", "yes"); },
     "hotspot 只接受 on 或 off，而不是“yes”", "hotspot takes on or off, not \"yes\"",
     "hotspot принимает on или off, а не «yes»"},
    {"no choice of the list", [](MessagesInLanguage& t) { t.setting("speed", "fast"); },
     "speed 只接受以下之一：normal, low, high，而不是“fast”", "speed takes one of normal, low, high, not \"fast\"",
     "speed принимает одно из значений: normal, low, high, а не «fast»"},
    {"no time span", [](MessagesInLanguage& t) { t.setting("timing", "8-21"); },
     "timing 只接受开始和结束时间 HH:MM-HH:MM（24 小时制）或 off，而不是“8-21”",
     "timing takes a start and a stop time, HH:MM-HH:MM (24-hour), or off, not \"8-21\"",
     "timing принимает время начала и окончания, HH:MM-HH:MM (24-часовой формат), или off, а не «8-21»"},
    {"a text with a place holder", [](MessagesInLanguage& t) { t.setting("volume", "%1"); },
     "volume 只接受 0 到 10 之间的整数，而不是“%1”", "volume takes a whole number from 0 to 10, not \"%1\"",
     "volume принимает целое число от 0 до 10, а не «%1»"},
    {"no such setting", [](MessagesInLanguage& t) { t.setting("brightnes", "5"); }, "没有名为“brightnes”的设置",
     "There is no setting \"brightnes\"", "Настройки «brightnes» нет"},
    {"a missing file", [](MessagesInLanguage& t) { t.convert(t.inputPath("gone.mp4")); }, "文件不存在",
     "The file does not exist", "Файл не существует"},
    {"a file of no known kind", [](MessagesInLanguage& t) { t.convert(t.makeFile("notes.txt", "x")); },
     "无效的文件类型", "Invalid file type", "Недопустимый тип файла"},
    {"a name without extension", [](MessagesInLanguage& t) { t.convert(t.makeFile("clip", "x")); },
     "文件名没有扩展名：clip", "The file name has no extension: clip", "У имени файла нет расширения: clip"},
    {"a name that cannot name the output", [](MessagesInLanguage& t) { t.convert(t.makeFile("a\\b.png", "x")); },
     "该文件名不能用作输出文件名：a\\b.png", "The file name cannot be used for the output: a\\b.png",
     "Имя файла нельзя использовать для результата: a\\b.png"},
    {"no transcode folder",
     [](MessagesInLanguage& t) {
         GlobalConfig::transcodePath.clear();
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "未设置转码文件夹", "The transcode folder is not set", "Папка для конвертации не задана"},
    {"a transcode folder that cannot be made",
     [](MessagesInLanguage& t) {
         // The folder is set to an ordinary file, so "output" cannot be created below it.
         GlobalConfig::transcodePath = t.makeFile("plain", "x");
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "无法创建文件夹 {in}/plain/output", "Cannot create the folder {in}/plain/output",
     "Не удаётся создать папку {in}/plain/output"},
    {"no output written",
     [](MessagesInLanguage& t) {
         // The script reports success but writes nothing, so the sentence has to come from a check
         // of the file and not from the exit code.
         t.ffmpegDoing("exit 0");
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "ffmpeg 未写出输出文件：{in}/work/output/clip.mp4", "ffmpeg wrote no output file: {in}/work/output/clip.mp4",
     "ffmpeg не записал выходной файл: {in}/work/output/clip.mp4"},
    {"an empty output",
     [](MessagesInLanguage& t) {
         // The redirection creates the file with zero bytes and the script ends with 0, so the
         // file exists and only its size gives it away.
         t.ffmpegDoing(": > \"$out\"");
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "ffmpeg 写出了空文件：{in}/work/output/clip.mp4", "ffmpeg wrote an empty file: {in}/work/output/clip.mp4",
     "ffmpeg записал пустой файл: {in}/work/output/clip.mp4"},
    {"a source without a size for the wide display",
     [](MessagesInLanguage& t) {
         // The same silent script as for "no output written", but the wide display asks for the
         // source's size first. The run therefore ends with the resolution message and never gets
         // as far as the output.
         t.ffmpegDoing("exit 0");
         t.convert(t.makeFile("clip.mp4", "x"), TranscodeManager::wideResolution);
     },
     "获取分辨率失败", "Cannot read the resolution", "Не удалось получить разрешение"},
    {"no ffmpeg program",
     [](MessagesInLanguage& t) {
         // An empty path is told apart from a path that leads nowhere, the next case: this one
         // names no program and quotes no words from Qt.
         GlobalConfig::ffmpegPath.clear();
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "未设置 ffmpeg 程序", "No ffmpeg program is set", "Программа ffmpeg не задана"},
    {"a missing ffmpeg program",
     [](MessagesInLanguage& t) {
         // The same path as the one the test gives to qtSays, so both failures carry the same
         // words from Qt.
         GlobalConfig::ffmpegPath = t.inputPath("nope/ffmpeg");
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "无法启动 ffmpeg（{in}/nope/ffmpeg）：{not started}", "ffmpeg could not be started ({in}/nope/ffmpeg): {not started}",
     "Не удалось запустить ffmpeg ({in}/nope/ffmpeg): {not started}"},
    {"an ffmpeg that crashes",
     [](MessagesInLanguage& t) {
         // $$ is the script's own process id, so it is the started process itself that dies by a
         // signal, which Qt reports as a crash and not as an exit code.
         t.ffmpegDoing("kill -9 $$");
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "ffmpeg 意外停止：{crashed}", "ffmpeg stopped unexpectedly: {crashed}", "ffmpeg неожиданно завершился: {crashed}"},
    {"an ffmpeg that stalls",
     [](MessagesInLanguage& t) {
         // 300 ms appears in the sentence as 0.3 s. With exec, sleep takes the place of the shell,
         // so ending the process ends the sleep too and leaves no child behind.
         TranscodeManager::stallTimeoutMs = 300;
         t.ffmpegDoing("exec sleep 60");
         t.convert(t.makeFile("clip.mp4", "x"));
     },
     "ffmpeg 已 0.3 秒无响应，已被结束", "ffmpeg stopped responding for 0.3 s and was ended",
     "ffmpeg не отвечал 0.3 с и был остановлен"},
    {"a cut of one display", [](MessagesInLanguage& t) { t.cut(t.makeFile("clip.mp4", "x"), 1, 1); },
     "行列数不能小于1，且联屏至少需要两台设备", "A wall needs at least one row and one column, and more than one display",
     "Для объединения экранов нужны хотя бы одна строка и один столбец, и больше одного экрана"},
    {"a cut of a source without a size",
     [](MessagesInLanguage& t) {
         // Two rows by three columns pass the grid check of the case above, so the cut gets as far
         // as reading the source, where the script gives it no size.
         t.ffmpegDoing("exit 0");
         t.cut(t.makeFile("clip.mp4", "x"), 2, 3);
     },
     "获取视频数据失败", "Cannot read the video's data", "Не удалось получить данные видео"},
};

TEST_F(MessagesInLanguage, AreWholeSentencesInTheUsersLanguage) {
    const QString in = inputs.path();
    for (const Case& c : kCases) {
        // The first pair is spelled out because the list takes its element type from it; the other
        // braces could not be deduced alone.
        for (const auto& [language, expected] : {std::pair{"简体中文", c.zh}, {"English", c.en}, {"Русский язык", c.ru}}) {
            SCOPED_TRACE(std::string(c.what) + " in " + language);
            // Loaded before qtSays and before the trigger, as both take their words from the
            // language in force at that moment.
            testing_support::loadShippedTable(QString::fromUtf8(language));
            // Qt's words come in the same language.
            const QString notStarted = qtSays(inputPath("nope/ffmpeg"), {});
            // Killed in the same way as the script of the crash case, so Qt describes both alike.
            const QString crashed = qtSays("/bin/sh", {"-c", "kill -9 $$"});
            // Saved for each language and not just in TearDown, because all cases run inside one
            // test and a cleared path would spoil those that follow.
            const QString savedFfmpeg = GlobalConfig::ffmpegPath;
            const QString savedFolder = GlobalConfig::transcodePath;
            const int savedStall = TranscodeManager::stallTimeoutMs;
            const QString told = firstMessage([&] { c.trigger(*this); });
            GlobalConfig::ffmpegPath = savedFfmpeg;
            GlobalConfig::transcodePath = savedFolder;
            TranscodeManager::stallTimeoutMs = savedStall;
            // Marks in braces are replaced instead of using arg(), so the literal "%1" expected in
            // the volume case stays as it is.
            const QString want = QString::fromUtf8(expected)
                                     .replace("{in}", in)
                                     .replace("{not started}", notStarted)
                                     .replace("{crashed}", crashed);
            // Compared as UTF-8 strings, so a failure prints both sentences as readable text.
            EXPECT_EQ(told.toStdString(), want.toStdString());
        }
    }
}

}  // namespace
