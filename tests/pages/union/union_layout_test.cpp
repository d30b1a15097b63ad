// The union layout record, the layer rule, the layout file's writer and reader, and
// where the grid's circles lie.
#include "pages/union/union_grid_geometry.h"
#include "tasks/union_data_model.h"
#include "tasks/union_layout_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
using namespace UnionLayoutFile;

// Only the address is set by hand; the rest of the record comes from the lookup by name. That is
// what lets a record built here equal one read from a file, whose lines carry a display's name and
// address and nothing else about it.
DeviceInfo display(const QString& name, const QString& ip) {
    DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(name);
    d.ip = ip;
    return d;
}

// A full 2 x 2 grid that the codec tests start from. Tests change cells by index, so the order of
// the setCell calls matters: index 0 is (2, 2), 1 is (1, 1), 2 is (1, 2) and 3 is (2, 1).
// Reordering them would shift the cells that the refusal table names.
UnionDataModel sampleLayout() {
    UnionDataModel layout;
    // The name has to be the path's file name without its extension. The file text holds neither,
    // and the reader takes both from the path, so any other name here would break the comparison
    // after reading back.
    layout.path = "/data/UnionData/hall.txt";
    layout.name = "hall";
    layout.rows = 2;
    layout.columns = 2;
    layout.heightFlag = true;
    // The host is the same display as the cell at (1, 2), by name and by address.
    layout.host = display("Orvanta_KE51_b", "192.168.1.12");
    // Not in row order: the file keeps the order of the cells.
    layout.setCell({2, 2}, display("Orvanta_KE51_d", "192.168.1.14"));
    layout.setCell({1, 1}, display("Orvanta_KE51_a", "192.168.1.11"));
    layout.setCell({1, 2}, display("Orvanta_KE51_b", "192.168.1.12"));
    layout.setCell({2, 1}, display("Orvanta_KJ4_c", "192.168.1.13"));
    return layout;
}
}  // namespace

// Neighbours in a row or column always get opposite layers, and the flag swaps the two. For
// example (1, 2) has the odd sum 3, so it is in front without the flag and behind with it; (1, 1)
// has the even sum 2 and does the reverse.
TEST(UnionLayers, FrontLayerWhenRowPlusColumnOddDiffersFromTheFlag) {
    struct Case {
        int row, column;
        bool flag, front;
    };
    // The last two rows guard the arithmetic. Adding 2147483647 to itself overflows int, though
    // the sum of two odd numbers is even, so the answer is false. For -2147483648 and 1 the sum is
    // -2147483647, whose remainder by 2 is -1 in C++, so a comparison with 1 would miss that it is
    // odd. The smallest int is spelled as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {
        {1, 1, false, false}, {1, 2, false, true}, {2, 1, false, true}, {2, 2, false, false},
        {1, 1, true, true},   {1, 2, true, false}, {2, 1, true, false}, {2, 2, true, true},
        {3, 100, false, true}, {100, 100, true, true},
        // Positions read from a file may be anywhere in the int range.
        {2147483647, 2147483647, false, false}, {-2147483647 - 1, 1, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnionDataModel::isTopPosition(c.row, c.column, c.flag), c.front)
            << c.row << "," << c.column << " flag " << c.flag;
        // Only the flag is set, so isTop has to answer from the flag and the position, whatever
        // the grid's size.
        UnionDataModel layout;
        layout.heightFlag = c.flag;
        EXPECT_EQ(layout.isTop({c.row, c.column}), c.front);
    }
}

// Cells form a list in the order in which their positions were first set. Setting a filled
// position swaps the display at its index instead of appending, so the three calls below leave two
// cells: C at index 0 and B at index 1.
TEST(UnionDataModelCells, APositionHoldsOneDisplayAndKeepsItsPlace) {
    UnionDataModel layout;
    layout.setCell({1, 2}, display("A", "1"));
    layout.setCell({1, 1}, display("B", "2"));
    layout.setCell({1, 2}, display("C", "3"));  // replaces A where A was
    // ASSERT rather than EXPECT, because the lines after it index the list and must not run if it
    // is shorter.
    ASSERT_EQ(layout.cells.size(), 2);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(layout.cells[0].position, (UnionPosition{1, 2}));
    EXPECT_EQ(layout.cells[0].device.wifiName, "C");
    EXPECT_EQ(layout.deviceAt({1, 1})->wifiName, "B");
    // An unfilled position gives a null pointer, so callers have to test the result before they
    // use it.
    EXPECT_EQ(layout.deviceAt({2, 1}), nullptr);
    // The return value tells whether a cell was there to remove. After the second call B moves up
    // from index 1 to 0.
    EXPECT_FALSE(layout.removeCell({2, 1}));
    EXPECT_TRUE(layout.removeCell({1, 2}));
    ASSERT_EQ(layout.cells.size(), 1);
    EXPECT_EQ(layout.cells[0].device.wifiName, "B");
}

TEST(UnionLayoutCodec, WritesTheFormatAndReadsItBack) {
    const UnionDataModel layout = sampleLayout();
    const Composed composed = compose(layout);
    ASSERT_TRUE(composed.ok());
    // The header is rows, columns, flag, host name, host address. A cell line puts the display
    // first and the position last: name, address, row, column. Each line, the last included, ends
    // in a line feed.
    EXPECT_EQ(composed.text,
              "2,2,1,Orvanta_KE51_b,192.168.1.12\n"
              "Orvanta_KE51_d,192.168.1.14,2,2\n"
              "Orvanta_KE51_a,192.168.1.11,1,1\n"
              "Orvanta_KE51_b,192.168.1.12,1,2\n"
              "Orvanta_KJ4_c,192.168.1.13,2,1\n");
    // The path is passed in again because the text does not hold it; the reader needs it for both
    // the path and the name of the result.
    const std::optional<UnionDataModel> read = parse(composed.text.toUtf8(), layout.path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, layout);
    // The displays' picture formats follow from the model code in their names.
    EXPECT_EQ(read->deviceAt({2, 1})->resolution, "1300x512");

    UnionDataModel flat = layout;
    flat.heightFlag = false;
    EXPECT_TRUE(compose(flat).text.startsWith("2,2,0,"));
}

namespace {
// The file text of `layout` written without any check, as a careless writer would.
QByteArray uncheckedText(const UnionDataModel& l) {
    // The numbers are turned into strings first so that one arg call can take all five values.
    // That form replaces the markers in a single pass, so a name containing something like %2 is
    // not expanded again. The host is dereferenced without a test: callers must pass a layout that
    // has one.
    QString text = QStringLiteral("%1,%2,%3,%4,%5\n")
                       .arg(QString::number(l.rows), QString::number(l.columns), l.heightFlag ? "1" : "0",
                            l.host->wifiName, l.host->ip);
    for (const UnionCell& c : l.cells)
        text += QStringLiteral("%1,%2,%3,%4\n")
                    .arg(c.device.wifiName, c.device.ip, QString::number(c.position.row),
                         QString::number(c.position.column));
    return text.toUtf8();
}

// A display's fields follow from its name: a new name makes a new record.
void rename(DeviceInfo& device, const QString& name) { device = display(name, device.ip); }
}  // namespace

// One rule for both sides: whatever the writer takes reads back equal, and whatever
// it refuses (naming the field) the reader leaves out or reads back as something else.
TEST(UnionLayoutCodec, WritesExactlyWhatReadsBackEqual) {
    struct Case {
        const char* what;
        std::function<void(UnionDataModel&)> change;
        ComposeError error;
        // An index into cells, not a row or column. It stays -1 where the refusal concerns the
        // host or the grid's sides.
        int refusedCell = -1;
    };
    const QString zwsp(QChar(0x200B));
    // Accepted names go through rename, because the reader rebuilds the record from the name;
    // setting wifiName alone would leave the other fields as they were for the old name and the
    // layouts would differ. Refused names are set directly, as they are not expected to read back
    // equal.
    const Case cases[] = {
        {"as it is", [](UnionDataModel&) {}, ComposeError::none},
        {"a leading space in a name", [](UnionDataModel& l) { rename(l.cells[1].device, " Orvanta_KE51_a"); },
         ComposeError::none},
        {"CJK and emoji names", [](UnionDataModel& l) { rename(*l.host, QStringLiteral("显示屏_\U0001F600")); },
         ComposeError::none},
        {"a name of 64 characters", [](UnionDataModel& l) { rename(l.cells[0].device, QString(64, 'n')); },
         ComposeError::none},
        {"addresses at the ends of the range",
         [](UnionDataModel& l) {
             // After this change the host's address matches no cell, and the layout is still
             // written: the host need not be one of the cells.
             l.host->ip = "0.0.0.0";
             l.cells[3].device.ip = "255.255.255.255";
         },
         ComposeError::none},
        {"cells outside the grid", [](UnionDataModel& l) { l.cells[0].position = {7, 9}; }, ComposeError::none},
        {"no host", [](UnionDataModel& l) { l.host.reset(); }, ComposeError::noHost},
        {"no rows", [](UnionDataModel& l) { l.rows = 0; }, ComposeError::sideOutOfRange},
        {"101 columns", [](UnionDataModel& l) { l.columns = 101; }, ComposeError::sideOutOfRange},
        // Names by the display-name rule.
        {"comma in a cell's name", [](UnionDataModel& l) { l.cells[1].device.wifiName = "a,b"; },
         ComposeError::badName, 1},
        {"comma in the host's name", [](UnionDataModel& l) { l.host->wifiName = "x,1"; }, ComposeError::badName},
        {"line break in a name", [](UnionDataModel& l) { l.cells[2].device.wifiName = "a\nb"; }, ComposeError::badName,
         2},
        {"carriage return at a name's end", [](UnionDataModel& l) { l.cells[3].device.wifiName = "a\r"; },
         ComposeError::badName, 3},
        {"an empty name", [](UnionDataModel& l) { l.cells[0].device.wifiName = ""; }, ComposeError::badName, 0},
        {"a name of 65 characters", [](UnionDataModel& l) { l.host->wifiName = QString(65, 'n'); },
         ComposeError::badName},
        {"an escape in a name", [](UnionDataModel& l) { l.cells[1].device.wifiName = "a\x1b[2J"; },
         ComposeError::badName, 1},
        {"a zero width space in a name", [zwsp](UnionDataModel& l) { l.cells[1].device.wifiName += zwsp; },
         ComposeError::badName, 1},
        // Addresses dotted IPv4.
        {"line break in the host's address", [](UnionDataModel& l) { l.host->ip = "1.2.3.4\n5,6,7,8"; },
         ComposeError::badAddress},
        {"carriage return in a cell's address", [](UnionDataModel& l) { l.cells[0].device.ip = "1.2.3.4\r"; },
         ComposeError::badAddress, 0},
        {"carriage return inside an address", [](UnionDataModel& l) { l.host->ip = "1.1.1.1\rH"; },
         ComposeError::badAddress},
        {"comma in an address", [](UnionDataModel& l) { l.cells[2].device.ip = "10.0.0.1,2"; },
         ComposeError::badAddress, 2},
        {"an empty address", [](UnionDataModel& l) { l.cells[3].device.ip = ""; }, ComposeError::badAddress, 3},
        {"a bare number", [](UnionDataModel& l) { l.cells[0].device.ip = "1"; }, ComposeError::badAddress, 0},
        {"a leading zero", [](UnionDataModel& l) { l.cells[0].device.ip = "010.0.0.1"; }, ComposeError::badAddress,
         0},
        {"a part above 255", [](UnionDataModel& l) { l.host->ip = "256.0.0.1"; }, ComposeError::badAddress},
        {"a blank around it", [](UnionDataModel& l) { l.host->ip = " 10.0.0.1"; }, ComposeError::badAddress},
        {"IPv6", [](UnionDataModel& l) { l.cells[1].device.ip = "::1"; }, ComposeError::badAddress, 1},
        {"a host name", [](UnionDataModel& l) { l.cells[1].device.ip = "display.local"; }, ComposeError::badAddress,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one change does not carry over into the next.
        UnionDataModel layout = sampleLayout();
        c.change(layout);
        const Composed composed = compose(layout);
        EXPECT_EQ(composed.error, c.error);
        if (composed.ok()) {
            const std::optional<UnionDataModel> read = parse(composed.text.toUtf8(), layout.path);
            ASSERT_TRUE(read) << "written, then left out";
            EXPECT_EQ(*read, layout);
            continue;
        }
        // A refusal leaves no partial text that a caller could save by mistake.
        EXPECT_TRUE(composed.text.isEmpty());
        EXPECT_EQ(composed.refusedCell, c.refusedCell);
        // Has to come before uncheckedText, which dereferences the host.
        if (!layout.host) continue;
        // The same layout put in the file without the writer's check does not read back.
        const std::optional<UnionDataModel> read = parse(uncheckedText(layout), layout.path);
        EXPECT_FALSE(read && *read == layout) << uncheckedText(layout).toStdString();
    }
    // Both ends of the range for a side, 1 and 100, are allowed. The sample's cells in column 2
    // now lie outside the grid, which does not stop the writer.
    UnionDataModel edge = sampleLayout();
    edge.rows = 100;
    edge.columns = 1;
    EXPECT_TRUE(compose(edge).ok()) << "100 rows may be written";
}

// The reader holds every field to the writer's check.
TEST(UnionLayoutCodec, ReadsNoFieldTheWriterRefuses) {
    const QString zwsp(QChar(0x200B));
    // Each text is tried three ways: on the check alone, as the host's address and as a cell's
    // address. The name and the rest of the file are valid, so the address alone causes the
    // refusal.
    for (const char* address : {"1.1.1.1\rH", "1.1.1.1\r2", "1", "", "010.0.0.1", "1.2.3", "::1", " 1.1.1.1"}) {
        const QString a = QString::fromUtf8(address);
        EXPECT_EQ(checkDevice("H", a), FieldCheck::address) << address;
        EXPECT_FALSE(parse(("1,1,0,H," + a + "\nH,10.0.0.1,1,1\n").toUtf8(), "/u/x.txt")) << "host " << address;
        EXPECT_FALSE(parse(("1,1,0,H,10.0.0.1\nH," + a + ",1,1\n").toUtf8(), "/u/x.txt")) << "cell " << address;
    }
    // The empty name still leaves its commas in place, so the line has its full number of fields
    // and is refused for the name, not for its length.
    for (const QString& name : {QString("H") + zwsp, QString(), QString("H\x1b"), QString(65, 'h')}) {
        EXPECT_EQ(checkDevice(name, "10.0.0.1"), FieldCheck::name) << name.toStdString();
        EXPECT_FALSE(parse(("1,1,0," + name + ",10.0.0.1\nH,10.0.0.1,1,1\n").toUtf8(), "/u/x.txt"));
        EXPECT_FALSE(parse(("1,1,0,H,10.0.0.1\n" + name + ",10.0.0.1,1,1\n").toUtf8(), "/u/x.txt"));
    }
    EXPECT_EQ(checkDevice("H", "10.0.0.1"), FieldCheck::ok);
    // The control case: the same file with valid fields is read, which shows that the refusals
    // above come from the field put in.
    EXPECT_TRUE(parse("1,1,0,H,10.0.0.1\nH,10.0.0.1,1,1\n", "/u/x.txt"));
}

TEST(UnionLayoutCodec, ReadsOddFiles) {
    using Check = std::function<void(const UnionDataModel&)>;
    struct Case {
        const char* what;
        QByteArray bytes;
        QString path;
        Check check;  // null: the file is left out
    };
    // A complete 2 x 1 layout, used where the path is what the case is about.
    const QByteArray good = "2,1,0,H,10.0.0.2\nA,10.0.0.1,1,1\nH,10.0.0.2,2,1\n";
    // Some numbers are picked so that a careless reader would accept them. Cut to 32 bits,
    // 4294967298 becomes 2 and 4294967297 becomes 1, both valid here, so the range has to be
    // checked before narrowing. A single bad line leaves out the whole file, not just its cell.
    const Case cases[] = {
        {"CR LF line ends", "2,1,0,H,10.0.0.2\r\nA,10.0.0.1,1,1\r\nH,10.0.0.2,2,1\r\n", "/u/x.txt",
         [](const UnionDataModel& l) {
             EXPECT_EQ(l.cells.size(), 2);
             // The address is the last field of the header, so a carriage return left over from
             // the line end would show up here.
             EXPECT_EQ(l.host->ip, "10.0.0.2");
             EXPECT_EQ(l.cells[1].device.ip, "10.0.0.2");
         }},
        {"LF line ends, no final line end", "2,1,0,H,10.0.0.2\nA,10.0.0.1,1,1\nH,10.0.0.2,2,1", "/u/x.txt",
         [](const UnionDataModel& l) { EXPECT_EQ(l.cells.size(), 2); }},
        {"two points in the name", good, "/u/a.b.txt", [](const UnionDataModel& l) { EXPECT_EQ(l.name, "a.b"); }},
        {"another extension", good, "/u/hall.layout", [](const UnionDataModel& l) {
             // Whatever the extension is, the name drops it, while the path keeps it.
             EXPECT_EQ(l.name, "hall");
             EXPECT_EQ(l.path, "/u/hall.layout");
         }},
        {"no point in the name", good, "/u/README", nullptr},
        {"a point only in the folder", good, "/u.d/README", nullptr},
        {"height flag 1", "1,1,1,H,10.0.0.1\nH,10.0.0.1,1,1\n", "/u/x.txt",
         [](const UnionDataModel& l) { EXPECT_TRUE(l.heightFlag); }},
        {"height flag 2 is not set", "1,1,2,H,10.0.0.1\nH,10.0.0.1,1,1\n", "/u/x.txt",
         [](const UnionDataModel& l) { EXPECT_FALSE(l.heightFlag); }},
        {"numbers with blanks and signs", " +2 ,\t1, 0 ,H,10.0.0.1\nA,10.0.0.2, 1 ,+1\r\nH,10.0.0.1,2,1 \n", "/u/x.txt",
         [](const UnionDataModel& l) {
             // Blanks and a plus sign around the number are accepted, so " +2 " reads as 2. The
             // carriage return after the first cell's column counts as such a blank.
             EXPECT_EQ(l.rows, 2);
             EXPECT_EQ(l.columns, 1);
             EXPECT_EQ(l.cells.size(), 2);
         }},
        {"a position named twice", "1,2,0,H,10.0.0.1\nA,10.0.0.1,1,1\nB,10.0.0.2,1,2\nC,10.0.0.3,1,1\n", "/u/x.txt",
         [](const UnionDataModel& l) {
             // The third cell line names (1, 1) again, so C takes A's place at index 0 and no
             // third cell is added.
             ASSERT_EQ(l.cells.size(), 2);
             EXPECT_EQ(l.cells[0].device.wifiName, "C");
             EXPECT_EQ(l.cells[0].position, (UnionPosition{1, 1}));
         }},
        {"blank lines between cells", "1,2,0,H,10.0.0.1\n\nA,10.0.0.1,1,1\n\n\nB,10.0.0.2,1,2\n\n", "/u/x.txt",
         [](const UnionDataModel& l) { EXPECT_EQ(l.cells.size(), 2); }},
        {"fields after the last one", "1,1,0,H,10.0.0.1,extra,more\nH,10.0.0.1,1,1,x\n", "/u/x.txt",
         [](const UnionDataModel& l) { EXPECT_EQ(l.host->ip, "10.0.0.1"); }},
        {"cells outside the grid and a host that is no cell", "1,1,0,Z,10.0.0.9\nA,10.0.0.1,7,9\n", "/u/x.txt",
         [](const UnionDataModel& l) {
             // The reader keeps cells outside the grid as they are; isComplete is what tells such
             // a layout from a full one.
             EXPECT_EQ(l.cells[0].position, (UnionPosition{7, 9}));
             EXPECT_EQ(l.host->wifiName, "Z");
         }},
        {"100 x 100", "100,100,0,H,10.0.0.1\n", "/u/x.txt", [](const UnionDataModel& l) { EXPECT_EQ(l.rows, 100); }},
        {"first line empty: no header", "\n1,1,0,H,10.0.0.1\nH,10.0.0.1,1,1\n", "/u/x.txt", nullptr},
        {"empty file", "", "/u/x.txt", nullptr},
        {"0 rows", "0,1,0,H,10.0.0.1\n", "/u/x.txt", nullptr},
        {"101 columns", "1,101,0,H,10.0.0.1\n", "/u/x.txt", nullptr},
        {"negative rows", "-2,2,0,H,10.0.0.1\n", "/u/x.txt", nullptr},
        {"rows beyond 32 bits", "4294967298,1,0,H,10.0.0.1\n", "/u/x.txt", nullptr},
        {"rows beyond 64 bits", "99999999999999999999,1,0,H,10.0.0.1\n", "/u/x.txt", nullptr},
        {"header with four fields", "1,1,0,H\nH,10.0.0.1,1,1\n", "/u/x.txt", nullptr},
        {"cell line with three fields", "1,1,0,H,10.0.0.1\nH,10.0.0.1,1\n", "/u/x.txt", nullptr},
        {"row that is no number", "1,1,0,H,10.0.0.1\nH,10.0.0.1,x,1\n", "/u/x.txt", nullptr},
        {"column with a fraction", "1,1,0,H,10.0.0.1\nH,10.0.0.1,1,1.5\n", "/u/x.txt", nullptr},
        {"height flag that is no number", "1,1,yes,H,10.0.0.1\n", "/u/x.txt", nullptr},
        {"cell row beyond 32 bits", "1,1,0,H,10.0.0.1\nH,10.0.0.1,4294967297,1\n", "/u/x.txt", nullptr},
        {"not UTF-8", QByteArray("1,1,0,H\xff\xfe,10.0.0.1\n"), "/u/x.txt", nullptr},
        {"a line break inside a CR LF file", "1,2,0,H,10.0.0.1\r\nA,10.0.0.1,1,1\nB,10.0.0.2,1,2\r\n", "/u/x.txt",
         nullptr},
        // Names follow the rule for every display name.
        {"a name of 64 characters",
         "1,1,0," + QByteArray(64, 'h') + ",10.0.0.1\n" + QByteArray(64, 'h') + ",10.0.0.1,1,1\n",
         "/u/x.txt", [](const UnionDataModel& l) { EXPECT_EQ(l.host->wifiName.size(), 64); }},
        {"a host name of 65 characters", "1,1,0," + QByteArray(65, 'h') + ",10.0.0.1\nA,10.0.0.1,1,1\n", "/u/x.txt",
         nullptr},
        {"a cell's name with an escape", "1,1,0,H,10.0.0.1\nA\x1b[2J,10.0.0.1,1,1\n", "/u/x.txt", nullptr},
        {"a cell without a name", "1,1,0,H,10.0.0.1\n,10.0.0.1,1,1\n", "/u/x.txt", nullptr},
        {"a host without a name", "1,1,0,,10.0.0.1\nA,10.0.0.1,1,1\n", "/u/x.txt", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<UnionDataModel> layout = parse(c.bytes, c.path);
        // An empty std::function converts to false, which marks the cases that must not be read.
        if (!c.check) {
            EXPECT_FALSE(layout) << c.what;
            continue;
        }
        // Stops the whole test at the first file wrongly left out, since the check below
        // dereferences the result.
        ASSERT_TRUE(layout) << c.what;
        SCOPED_TRACE(c.what);
        c.check(*layout);
    }
}

TEST(UnionLayoutCodec, NamesAndNumbers) {
    // No name and an empty name are different results: "/a/.txt" has a point and gives "", while
    // "/a/hall" has none and gives nullopt. Only the last point of the file name counts, so
    // "a.b.txt" gives "a.b" and the point in "/a.b/hall" is ignored.
    const std::pair<QString, std::optional<QString>> names[] = {
        {"/a/hall.txt", "hall"}, {"/a/a.b.txt", "a.b"}, {"/a/.txt", ""}, {"/a/hall", std::nullopt},
        {"/a.b/hall", std::nullopt}, {"hall.txt", "hall"},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(layoutNameOf(path), name) << path.toStdString();

    // Numbers are decimal, may have blanks around them but not inside, and must fit an int:
    // 2147483647 is the largest accepted, and one more gives nullopt.
    const std::pair<QString, std::optional<int>> numbers[] = {
        {"7", 7}, {" 7\r", 7}, {"+7", 7}, {"-7", -7}, {"", std::nullopt}, {"7x", std::nullopt},
        {"0x10", std::nullopt}, {"1 0", std::nullopt}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
    };
    for (const auto& [text, value] : numbers) EXPECT_EQ(parseInteger(text), value) << text.toStdString();
}

// Neither counting cells nor looking up places is enough alone. In a 1 x 2 grid, (1, 1) and (2, 1)
// make the right count of two but leave (1, 2) empty; four cells there fill both places but two
// lie outside. At 0 x 0 the counts agree at zero, yet a side below 1 is never complete.
TEST(UnionLayoutCodec, CompleteMeansEveryPlaceFilledAndNothingOutside) {
    struct Case {
        const char* what;
        int rows, columns;
        QList<UnionPosition> positions;
        bool complete;
    };
    const Case cases[] = {
        {"2 x 3 with six", 2, 3, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}, true},
        {"2 x 3 with five", 2, 3, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}, false},
        {"1 x 2 with one inside, one outside", 1, 2, {{1, 1}, {2, 1}}, false},
        {"1 x 2 with four, two outside", 1, 2, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, false},
        {"1 x 1", 1, 1, {{1, 1}}, true},
        {"0 x 0, nothing", 0, 0, {}, false},
        {"101 x 1", 101, 1, {}, false},
    };
    for (const Case& c : cases) {
        UnionDataModel layout;
        layout.rows = c.rows;
        layout.columns = c.columns;
        // The same display fills every place and its address is one the writer would refuse.
        // Neither matters, as completeness depends on sides and positions.
        for (const UnionPosition& p : c.positions) layout.setCell(p, display("D", "1"));
        EXPECT_EQ(isComplete(layout), c.complete) << c.what;
    }
}

TEST(UnionLayoutFolder, ListsReadableFilesOnly) {
    QTemporaryDir dir;
    // A missing folder gives nullopt, which callers can tell from a folder that holds no layouts.
    EXPECT_FALSE(readFolder(dir.filePath("UnionData"))) << "a missing folder";
    const QString folder = dir.filePath("UnionData");
    // Makes the layout folder and, inside it, a folder whose name looks like a layout file, which
    // the listing must pass over.
    ASSERT_TRUE(QDir().mkpath(folder + "/sub.txt"));
    // The file is closed when f goes out of scope, so its bytes are on disk before the folder is
    // read. A failed ASSERT leaves only this lambda, not the test.
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put("hall.txt", "1,1,0,H,10.0.0.1\nH,10.0.0.1,1,1\n");
    put("broken.txt", "1,1,0\n");
    // The text is valid, but a file name without a point gives no layout name.
    put("notes", "1,1,0,H,10.0.0.1\nH,10.0.0.1,1,1\n");
    // Also valid, but one level down: the listing does not go into subfolders.
    put("sub.txt/inner.txt", "1,1,0,H,10.0.0.1\nH,10.0.0.1,1,1\n");
    const std::optional<QList<UnionDataModel>> list = readFolder(folder);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first().name, "hall");
    EXPECT_EQ(list->first().path, folder + "/hall.txt");

    const UnionDataModel written = list->first();
    // A layout that came from the folder can be composed and saved under another file name, and
    // the next listing then finds both.
    ASSERT_TRUE(writeText(compose(written).text, folder + "/copy.txt").ok);
    EXPECT_EQ(readFolder(folder)->size(), 2);
}

TEST(UnionGrid, CirclesOverlapAndTheFrontLayerIsHitFirst) {
    const UnionGridGeometry editor = UnionGridGeometry::editor(2.0);
    // In design units the margin is 50, a circle is 80 across and neighbours start 70 apart. At
    // scale 2 the first circle therefore starts at 100 and is 160 wide, and neighbours overlap by
    // 10 units, or 20 after scaling.
    EXPECT_EQ(editor.circle({1, 1}), QRectF(100, 100, 160, 160));
    // The column moves the circle along x and the row along y: two steps of 140 right and one
    // down.
    EXPECT_EQ(editor.circle({2, 3}), QRectF(100 + 2 * 140, 100 + 140, 160, 160));
    EXPECT_EQ(editor.canvas(1, 1), QSizeF(2 * (2 * 70 + 100), 2 * (2 * 70 + 100)));
    // The page has measures of its own: one cell takes 260 design units on each side, against 240
    // in the editor.
    EXPECT_EQ(UnionGridGeometry::page(1.0).canvas(1, 1), QSizeF(160 + 100, 160 + 100));

    struct Case {
        const char* what;
        QPointF point;  // design units
        bool flag;
        std::optional<UnionPosition> hit;
    };
    // (125, 90) is 35 from the centres of both (1, 1) at x 90 and (1, 2) at x 160, inside the
    // radius of 40, so distance cannot decide and the layer rule does. (123, 123) lies in the
    // bounding square of (1, 1), which ends at 130, but about 46.7 from its centre, so a test on
    // squares would wrongly hit.
    const Case cases[] = {
        {"centre of (1, 1)", {90, 90}, false, UnionPosition{1, 1}},
        {"overlap of (1, 1) and (1, 2): front (1, 2)", {125, 90}, false, UnionPosition{1, 2}},
        {"the same with the flag: front (1, 1)", {125, 90}, true, UnionPosition{1, 1}},
        {"overlap of (1, 1) and (2, 1)", {90, 125}, false, UnionPosition{2, 1}},
        {"between four circles", {120 + 3, 120 + 3}, false, std::nullopt},
        {"in the margin", {20, 20}, false, std::nullopt},
        {"beyond the last column", {50 + 3 * 70 + 40, 90}, false, std::nullopt},
        {"last circle's centre", {50 + 2 * 70 + 40, 50 + 1 * 70 + 40}, false, UnionPosition{2, 3}},
    };
    for (const Case& c : cases) {
        // positionAt takes scaled coordinates, so the design point is multiplied by the editor's
        // scale of 2. The grid has 2 rows and 3 columns, which is why the centre of a would-be
        // fourth column hits nothing.
        EXPECT_EQ(editor.positionAt(c.point * 2.0, 2, 3, c.flag), c.hit) << c.what;
    }
    // Rows whose circles reach into a band, clipped to the grid.
    EXPECT_EQ(editor.span(0, 0, 5).second, 0) << "above the first row nothing";
    // 125 design units lies in row 1, which covers 50 to 130, and in row 2, which covers 120 to
    // 200. Row 3 starts at 190 and is not reached.
    EXPECT_EQ(editor.span(2 * 125, 2 * 125, 5), std::make_pair(1, 2));
    // The band reaches far past the grid, so the result stops at the 5 rows passed in.
    EXPECT_EQ(editor.span(0, 1e9, 5), std::make_pair(1, 5));
}
