// The pure parts of the serial-port tool: the frames, the gap table, whole-frame
// writing and the SerialPortText.txt codec.
#include "model/play_gap_table.h"
#include "pages/tool/serial_frame.h"
#include "pages/tool/serial_frame_writer.h"
#include "pages/tool/serial_port_text.h"
#include "tool_support.h"

#include <gtest/gtest.h>

using namespace tool_test;

namespace {
// An empty array gives an empty string, which is how a row of the writer's table says that no byte
// went out.
QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }
// A refused frame becomes "none", which can't be mistaken for hex digits, so one text column can
// expect both bytes and refusals.
QString hex(const std::optional<QByteArray>& bytes) { return bytes ? hex(*bytes) : QStringLiteral("none"); }

// The two middle fields stay empty because a line of the text file carries just name, size and
// path; a parsed row has to match that.
PlayListItem row(const QString& name, const QString& size, const QString& path) {
    return PlayListItem{name, size, QString(), QString(), path};
}
}  // namespace

TEST(SerialFrame, EveryCommandHasItsFourBytes) {
    const struct {
        SerialCommand command;
        const char* bytes;
    } table[] = {
        {SerialCommand::start, "b6 01 01 00"},    {SerialCommand::stop, "b6 01 02 00"},
        {SerialCommand::next, "b6 05 01 00"},     {SerialCommand::previous, "b6 05 02 00"},
        {SerialCommand::pause, "b6 05 03 00"},    {SerialCommand::resume, "b6 05 04 00"},
    };
    for (const auto& c : table) EXPECT_EQ(hex(SerialFrame::of(c.command)), c.bytes) << c.bytes;
}

TEST(SerialFrame, PlayItemCarriesTheZeroBasedRowAndRefusesRowsItCannotName) {
    const struct {
        // The row travels in the last byte, so 10 gives 0a and 255 gives ff. Cut down to a byte,
        // 256 would come out as 00 and -1 as ff, naming rows 0 and 255; the frame is refused
        // instead.
        int index;
        const char* bytes;
    } table[] = {
        {0, "b6 05 06 00"},  {2, "b6 05 06 02"},  {10, "b6 05 06 0a"}, {127, "b6 05 06 7f"},
        {255, "b6 05 06 ff"}, {256, "none"},       {300, "none"},        {-1, "none"},
    };
    for (const auto& c : table) EXPECT_EQ(hex(SerialFrame::playItem(c.index)), c.bytes) << c.index;
}

TEST(PlayGapTable, LabelsAndWaitsInTheirOrder) {
    EXPECT_EQ(PlayGapTable::labels(), (QStringList{"0.5s", "1s", "1.5s", "2s", "2.5s", "3s", "0s"}));
    // Labels and waits share one index, so the order matters: "0s" stands last, and index 6 has to
    // give 0.
    const int waits[] = {500, 1000, 1500, 2000, 2500, 3000, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(PlayGapTable::waitMs(i), waits[i]) << i;
    // One past the end and one before the start both give no wait instead of reading outside the
    // table.
    EXPECT_EQ(PlayGapTable::waitMs(7), 0);
    EXPECT_EQ(PlayGapTable::waitMs(-1), 0);
}

TEST(SerialFrameWriter, APartialWriteIsCompletedOrReportedAsFailed) {
    const struct {
        const char* name;
        // Byte counts for the first, non-blocking attempt; an empty queue takes whatever is
        // offered, and -1 is a failure.
        std::deque<int> nonBlocking;
        // Byte counts for the blocking attempt that gets the remainder. With {1} and {2}, one byte
        // of four goes out, then two of the remaining three. A third attempt would find both
        // queues empty and complete the frame, so "b6 05 06" also shows that the writer gives up
        // there. Likewise the bare line after "refused at once" shows that a failed first attempt
        // is not followed by a blocking one, while a first attempt that takes 0 bytes is.
        std::deque<int> blocking;
        bool ok;
        const char* onTheLine;
    } table[] = {
        {"taken whole", {}, {}, true, "b6 05 06 02"},
        {"half, then the rest", {2}, {}, true, "b6 05 06 02"},
        {"nothing, then all", {0}, {}, true, "b6 05 06 02"},
        {"one byte, then two of three", {1}, {2}, false, "b6 05 06"},
        {"half, then a failure", {2}, {-1}, false, "b6 05"},
        {"refused at once", {-1}, {}, false, ""},
    };
    for (const auto& c : table) {
        auto line = std::make_shared<SerialLine>();
        // The fake opens just the names listed here, and an unopened port fails its writes, so the
        // listing and the open come before the write.
        line->ports = {"/dev/ttyUSB0"};
        line->nonBlockingTakes = c.nonBlocking;
        line->blockingTakes = c.blocking;
        FakeSerialPort port(line, 1);
        ASSERT_TRUE(port.open("/dev/ttyUSB0"));
        EXPECT_EQ(SerialFrameWriter::write(port, *SerialFrame::playItem(2)), c.ok) << c.name;
        // Checked after failures too: bytes that were taken before the failure stay on the line.
        EXPECT_EQ(hex(line->bytes()), c.onTheLine) << c.name;
    }
}

TEST(SerialPortText, SizeTextIsMebibytesWithTwoDecimals) {
    // The count is divided by 1048576 and rounded, not cut: 1000000 gives 0.9537, shown as 0.95,
    // and 1048575, one byte short of a mebibyte, shows as 1.00.
    const struct {
        qint64 bytes;
        const char* text;
    } table[] = {
        {0, "0.00 M"}, {1000000, "0.95 M"}, {5 * 1048576, "5.00 M"}, {1048575, "1.00 M"}, {123456789, "117.74 M"},
    };
    for (const auto& c : table) EXPECT_EQ(SerialPortText::sizeText(c.bytes), c.text) << c.bytes;
}

TEST(SerialPortText, EveryLineEndEndsARow) {
    const QList<PlayListItem> two = {row("a.mp4", "1.00 M", "/v/a.mp4"), row("b.mp4", "2.00 M", "/v/b.mp4")};
    // Line ends may be mixed within one text. Empty lines give no row, so the gap between LF and
    // CR in "\n\r" disappears. A line with too few fields is skipped without stopping the parse:
    // the row after "broken" is still read.
    const struct {
        const char* name;
        QString text;
        QList<PlayListItem> rows;
    } table[] = {
        {"LF", "a.mp4,1.00 M,/v/a.mp4\nb.mp4,2.00 M,/v/b.mp4\n", two},
        {"CR LF", "a.mp4,1.00 M,/v/a.mp4\r\nb.mp4,2.00 M,/v/b.mp4\r\n", two},
        {"no line end after the last line", "a.mp4,1.00 M,/v/a.mp4\r\nb.mp4,2.00 M,/v/b.mp4", two},
        {"empty lines", "\n\na.mp4,1.00 M,/v/a.mp4\n\nb.mp4,2.00 M,/v/b.mp4\n", two},
        {"lone CR", "a.mp4,1.00 M,/v/a.mp4\rb.mp4,2.00 M,/v/b.mp4\r", two},
        {"LF first, CR LF later", "a.mp4,1.00 M,/v/a.mp4\nb.mp4,2.00 M,/v/b.mp4\r\n", two},
        {"CR LF first, LF later", "a.mp4,1.00 M,/v/a.mp4\r\nb.mp4,2.00 M,/v/b.mp4\n", two},
        {"all three mixed", "a.mp4,1.00 M,/v/a.mp4\rb.mp4,2.00 M,/v/b.mp4\r\n\n", two},
        {"CR LF is one line end, LF CR two", "a.mp4,1.00 M,/v/a.mp4\n\rb.mp4,2.00 M,/v/b.mp4", two},
        {"further fields are ignored", "a.mp4,1.00 M,/v/a.mp4,x,y\n", {row("a.mp4", "1.00 M", "/v/a.mp4")}},
        {"a line of fewer than three fields is left out", "broken,1.00 M\nb.mp4,2.00 M,/v/b.mp4\n",
         {row("b.mp4", "2.00 M", "/v/b.mp4")}},
        {"empty", "", {}},
    };
    for (const auto& c : table) EXPECT_EQ(SerialPortText::parse(c.text), c.rows) << c.name;
}

TEST(SerialPortText, WrittenListsReadBackAndAddedRowsKeepTheFilesLineEnd) {
    const QList<PlayListItem> rows = {row("a.mp4", "0.95 M", "/v/a.mp4"), row("b.mp4", "5.00 M", "/v/b.mp4")};
    const QString text = SerialPortText::encode(rows);
    // A fresh list uses LF and ends its last row too, so a later row can follow directly.
    EXPECT_EQ(text, "a.mp4,0.95 M,/v/a.mp4\nb.mp4,5.00 M,/v/b.mp4\n");
    EXPECT_EQ(SerialPortText::parse(text), rows);

    const PlayListItem added = row("c.mp4", "0.00 M", "/v/c.mp4");
    // The added row takes the first line end found in the text, or LF when there is none. In "CR
    // first, LF later" it therefore ends in CR although the line before it ends in LF. A last line
    // without its end is given one first, or the new row would run on from its path.
    const struct {
        const char* name;
        QString before;
        QString after;
    } table[] = {
        {"new file", "", "c.mp4,0.00 M,/v/c.mp4\n"},
        {"LF file", "a.mp4,0.95 M,/v/a.mp4\n", "a.mp4,0.95 M,/v/a.mp4\nc.mp4,0.00 M,/v/c.mp4\n"},
        {"CR LF file", "a.mp4,0.95 M,/v/a.mp4\r\n", "a.mp4,0.95 M,/v/a.mp4\r\nc.mp4,0.00 M,/v/c.mp4\r\n"},
        {"last line without its end", "a.mp4,0.95 M,/v/a.mp4", "a.mp4,0.95 M,/v/a.mp4\nc.mp4,0.00 M,/v/c.mp4\n"},
        {"CR file", "a.mp4,0.95 M,/v/a.mp4\r", "a.mp4,0.95 M,/v/a.mp4\rc.mp4,0.00 M,/v/c.mp4\r"},
        {"CR first, LF later", "a.mp4,0.95 M,/v/a.mp4\rb.mp4,5.00 M,/v/b.mp4\n",
         "a.mp4,0.95 M,/v/a.mp4\rb.mp4,5.00 M,/v/b.mp4\nc.mp4,0.00 M,/v/c.mp4\r"},
        {"CR LF file, last line without its end", "a.mp4,0.95 M,/v/a.mp4\r\nb.mp4,5.00 M,/v/b.mp4",
         "a.mp4,0.95 M,/v/a.mp4\r\nb.mp4,5.00 M,/v/b.mp4\r\nc.mp4,0.00 M,/v/c.mp4\r\n"},
    };
    for (const auto& c : table) {
        const QString after = SerialPortText::append(c.before, {added});
        EXPECT_EQ(after, c.after) << c.name;
        // Reading back shows that the added row stands on a line of its own.
        EXPECT_EQ(SerialPortText::parse(after).last(), added) << c.name;
    }
    // Two videos added to a list whose only line ends in a lone CR: three rows, each whole.
    const PlayListItem second = row("d.mp4", "0.00 M", "/v/d.mp4");
    const QString before = "a.mp4,0.95 M,/v/a.mp4\r";
    EXPECT_EQ(SerialPortText::parse(SerialPortText::append(before, {added, second})),
              (QList<PlayListItem>{rows.first(), added, second}));
}

TEST(SerialPortText, NamesWithSeparatorsCannotBeListed) {
    // A comma parts fields and CR or LF ends a row, and names are written without quotes. Listed
    // as "a,b.mp4,1.00 M,/v/x", the first name would read back as name "a", size "b.mp4" and path
    // "1.00 M".
    for (const char* name : {"a,b.mp4", "a\nb.mp4", "a\rb.mp4"})
        EXPECT_FALSE(SerialPortText::isListableName(name)) << name;
    // Spaces, semicolons, brackets and non-Latin letters have no meaning in the format.
    for (const char* name : {"clip.mp4", "视频 1.mp4", "a;b (2).mov"})
        EXPECT_TRUE(SerialPortText::isListableName(name)) << name;
}
