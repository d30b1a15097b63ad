// The progress lines of upload and wall: a bar redrawn in place on a terminal, plain
// lines at each step otherwise.
#include "progress_printer.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
struct Step {
    const char* stage;
    int percent;
};

// What the printer writes for `steps`, then for its end.
QString printed(bool terminal, const std::vector<Step>& steps) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* to = open_memstream(&buffer, &size);
    {
        ProgressPrinter printer(terminal, to, 10);
        for (const Step& s : steps) printer.show(QString::fromLatin1(s.stage), s.percent);
    }
    std::fclose(to);
    const QString text = QString::fromUtf8(buffer, qsizetype(size));
    std::free(buffer);
    return text;
}

const std::vector<Step> kRun = {{"transcoding a", -1}, {"transcoding a", 0},  {"transcoding a", 4},
                                {"transcoding a", 12}, {"transcoding a", 19}, {"transcoding a", 35},
                                {"transcoding a", 100}, {"uploading a", 50}, {"uploading a", 50},
                                {"uploading a", 100}};
}  // namespace

TEST(ProgressPrinter, PlainLinesComeAsAStageBeginsAndAtEachStep) {
    EXPECT_EQ(printed(false, kRun), "transcoding a\n"
                                    "transcoding a: 12%\n"
                                    "transcoding a: 35%\n"
                                    "transcoding a: 100%\n"
                                    "uploading a: 50%\n"
                                    "uploading a: 100%\n");
}

TEST(ProgressPrinter, ATerminalGetsOneBarAStageRedrawnInPlace) {
    const QString text = printed(true, kRun);
    // Two lines, one a stage, each ended once its stage is over.
    EXPECT_EQ(text.count('\n'), 2) << text.toStdString();
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("\rtranscoding a [########################] 100%\x1b[K")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("\rtranscoding a [##                      ] 12%\x1b[K"));
    // A percent told again is not drawn again.
    EXPECT_EQ(lines[1].count("50%"), 1) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("] 100%\x1b[K"));
}
