/*
 * Gives each test a private input folder and a fake platform, and converts real files there
 * through TranscodeManager. The make helpers create inputs with the installed ffmpeg, transcode
 * starts a conversion and runs the event loop until its callback has come, and probe and lumaRow
 * read the result back. Messages to the user are gathered in `toasts` along the way. The program
 * path, the stall limit and the translations are static state shared by the process, so tests may
 * change them freely only because TearDown puts them back.
 */
#pragma once
// A temp world for TranscodeManager tests: fake platform (temp transcode folder),
// recorded toasts, inputs made by the real ffmpeg, and ffprobe checks of outputs.
#include "config/global_config.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "support/shipped_table.h"
#include "transcode/transcode_manager.h"
#include "support/user_message_recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace transcode_testing {

struct Toast {
    // The message key where there is one, otherwise the text, as stored by the handler in SetUp.
    QString message;
    bool success = false;
};

struct Outcome {
    // Counts the answers and does not just note one, so that a callback that fires twice is
    // noticed.
    int calls = 0;
    bool ok = false;
    std::optional<FileModel> file;
};

// What ffprobe says about a file.
struct Probe {
    // Stays empty when the file has no such stream or cannot be read.
    QString videoCodec;
    QString audioCodec;
    int width = 0;
    int height = 0;
    double duration = 0;
};

// Runs a helper program to its end (test set-up only; the code under test never blocks).
inline QProcess::ExitStatus runToEnd(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                                     int* exitCode = nullptr) {
    QProcess p;
    // ffmpeg listens for keys on its standard input; with the null device it cannot wait for or
    // swallow terminal input.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
    // return void.
    EXPECT_TRUE(p.waitForStarted(30000)) << program.toStdString();
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    if (out) *out = p.readAllStandardOutput();
    // Means something only after a normal exit; the returned status tells a crash apart.
    if (exitCode) *exitCode = p.exitCode();
    return p.exitStatus();
}

class TranscodeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Empty when the program is not installed, in which case the first helper that runs it
        // fails the test.
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        // Tests replace this path with scripts. The `ffmpeg` member keeps the real program, so
        // inputs can still be made afterwards.
        GlobalConfig::ffmpegPath = ffmpeg;
        testing_support::loadShippedTable(QStringLiteral("English"));
        // What the transcoder tells the user, by its fixed text or key.
        messages.also = [this](const UserMessage& m) {
            // Preferring the key keeps the expectations independent of the language and wording of
            // the table.
            toasts.push_back({m.key.isEmpty() ? m.text : m.key, m.success});
        };
        // A fatal failure in SetUp makes GoogleTest skip the test body, which could not work
        // without the folder.
        ASSERT_TRUE(inputs.isValid());
    }
    // An override in a derived class has to call this, or its changes leak into the next test.
    void TearDown() override {
        GlobalConfig::ffmpegPath.clear();
        TranslationManager::instance().clear();
        TranscodeManager::stallTimeoutMs = defaultStallTimeoutMs;
    }

    QString inputPath(const QString& name) const { return inputs.filePath(name); }
    // Asks the manager for its folder, so expected paths follow the platform's setting.
    QString outputPath(const QString& name) const { return TranscodeManager::outputFolder() + "/" + name; }

    // Makes an input with ffmpeg's own sources. `source` is a lavfi graph such as
    // "testsrc=size=96x64:rate=10:duration=1"; `extra` follows the inputs.
    QString make(const QString& name, const QStringList& sources, const QStringList& extra) {
        QStringList args{"-v", "error", "-y"};
        // The format option applies to the next input only, so it is repeated for each source.
        for (const QString& s : sources) args << "-f" << "lavfi" << "-i" << s;
        // Options after the last input belong to the output, whose format ffmpeg takes from the
        // extension of the name.
        args << extra << inputPath(name);
        int code = -1;
        runToEnd(ffmpeg, args, nullptr, &code);
        EXPECT_EQ(code, 0) << "making " << name.toStdString();
        return inputPath(name);
    }
    // 1 s of moving picture with a tone.
    QString makeVideo(const QString& name, const QString& size = QStringLiteral("96x64")) {
        // "-shortest" ends the file with the shorter of picture and tone, so the length stays
        // close to 1 s.
        return make(name, {"testsrc=size=" + size + ":rate=10:duration=1", "sine=frequency=440:duration=1"},
                    {"-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
    }
    QString makeGif(const QString& name, const QString& size = QStringLiteral("64x64")) {
        return make(name, {"testsrc=size=" + size + ":rate=10:duration=1"}, {});
    }
    // One still frame; `color` gives a plain picture whose placement can be checked.
    QString makePicture(const QString& name, const QString& size = QStringLiteral("64x64"),
                        const QString& color = QString()) {
        const QString src = color.isEmpty() ? "testsrc=size=" + size : "color=c=" + color + ":size=" + size;
        // The source has no duration and would run without end; the frame limit stops it after
        // one.
        return make(name, {src}, {"-frames:v", "1"});
    }
    QString makeFile(const QString& name, const QByteArray& bytes) {
        QFile f(inputPath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when `f` goes out of scope, so the bytes are on disk before the
        // caller uses the path.
        f.write(bytes);
        return inputPath(name);
    }
    // A stand-in for ffmpeg: a small script run by path.
    QString makeScript(const QString& name, const QString& body) {
        const QString path = inputPath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        // Must be closed before it is run: Linux refuses to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    Outcome transcode(const QString& path, const DeviceInfo& display, int timeoutMs = 90000) {
        // Shared with the callback, so an answer that comes after the timeout still writes to a
        // living object.
        auto outcome = std::make_shared<Outcome>();
        TranscodeManager::transcode(
            path,
            [outcome](bool ok, std::optional<FileModel> file) {
                ++outcome->calls;
                outcome->ok = ok;
                outcome->file = file;
            },
            display);
        // Callers may rely on the answer coming later through the event loop, never from within
        // the call.
        EXPECT_EQ(outcome->calls, 0) << "answered inside the call";
        EXPECT_TRUE(testing_support::waitUntil([&] { return outcome->calls > 0; }, timeoutMs));
        // The toast follows the callback; a second answer would be queued behind it.
        testing_support::drainQueued();
        EXPECT_EQ(outcome->calls, 1);
        return *outcome;
    }

    Probe probe(const QString& path) {
        QByteArray json;
        runToEnd(ffprobe,
                 {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height:format=duration", "-of",
                  "json", path},
                 &json);
        Probe p;
        // Output that is not JSON gives an empty object, and the result keeps its zeros and empty
        // strings.
        const QJsonObject root = QJsonDocument::fromJson(json).object();
        for (const auto& s : root.value("streams").toArray()) {
            const QJsonObject o = s.toObject();
            // The first stream of each type counts; the empty codec name marks that none has been
            // seen.
            if (o.value("codec_type").toString() == "video" && p.videoCodec.isEmpty()) {
                p.videoCodec = o.value("codec_name").toString();
                p.width = o.value("width").toInt();
                p.height = o.value("height").toInt();
            } else if (o.value("codec_type").toString() == "audio" && p.audioCodec.isEmpty()) {
                p.audioCodec = o.value("codec_name").toString();
            }
        }
        // ffprobe writes the duration as a string, so it is read as text first; a missing one
        // becomes 0.
        p.duration = root.value("format").toObject().value("duration").toString().toDouble();
        return p;
    }

    // Luma of one row of the first frame (0 black .. 255 white).
    QByteArray lumaRow(const QString& path, int width, int height, int row) {
        QByteArray raw;
        // Grey raw video has one byte for each pixel and no header, so row 256 of a 1300-wide
        // frame starts at byte 332800.
        runToEnd(ffmpeg, {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"},
                 &raw);
        EXPECT_EQ(raw.size(), qsizetype(width) * height);
        // A short frame gives an empty array, which callers must test for before they read a
        // column.
        if (raw.size() < qsizetype(width) * (row + 1)) return {};
        return raw.mid(qsizetype(width) * row, width);
    }

    // Keeps the order in which the messages came, which some tests compare.
    QStringList toastTexts() const {
        QStringList t;
        for (const auto& x : toasts) t << x.message;
        return t;
    }

    testing_support::FakePlatform platform;
    QTemporaryDir inputs;
    QString ffmpeg;
    QString ffprobe;
    std::vector<Toast> toasts;
    // Declared after `toasts`, so it is destroyed first and its handler cannot reach a list that
    // is gone.
    testing_support::UserMessageRecorder messages;
    // Read when the fixture is built, before a test can change the limit.
    const int defaultStallTimeoutMs = TranscodeManager::stallTimeoutMs;
};

// Sets the three fields the conversion tests vary and leaves the others at their defaults, so no
// table entry is needed.
inline DeviceInfo display(const QString& name, const QString& resolution, const QString& bitRate) {
    DeviceInfo d;
    d.wifiName = name;
    d.resolution = resolution;
    d.bitRate = bitRate;
    return d;
}

}  // namespace transcode_testing
