/*
 * Turns union layouts into text and back, and reads a folder of them. The first line holds rows,
 * columns, height flag, host name and host address; each further line holds a cell's name,
 * address, row and column. compose() and parse() share checkDevice() and isValidSide(), so both
 * sides accept the same devices and sizes. parse() is strict: one bad line drops the whole layout,
 * and readFolder() then goes on with the next file.
 */
#include "tasks/union_layout_file.h"

#include "device/discovery/discovery_rules.h"
#include "device/discovery/display_name_rule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <limits>

namespace UnionLayoutFile {

namespace {
constexpr int headerFields = 5;
constexpr int cellFields = 4;

DeviceInfo deviceOf(const QString& name, const QString& address) {
    // The name supplies the rest of the record; the address is set afterwards, from the file.
    DeviceInfo device = DeviceInfo::getDeviceInfoByWifiName(name);
    device.ip = address;
    return device;
}

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The first line's ending decides for the whole text. If no CRLF follows it, the first piece
    // still contains a line feed and the text is split at line feeds instead.
    if (!lines.isEmpty() && lines.first().contains(QLatin1Char('\n'))) lines = text.split(QLatin1Char('\n'));
    return lines;
}
}  // namespace

FieldCheck checkDevice(const QString& name, const QString& address) {
    // The name is tested first, so a device with both fields wrong is reported for its name.
    if (!DisplayNameRule::isAcceptable(name)) return FieldCheck::name;
    if (!DiscoveryRules::isIPv4(address)) return FieldCheck::address;
    return FieldCheck::ok;
}

bool isValidSide(qint64 value) { return value >= minSide && value <= maxSide; }

bool isComplete(const UnionDataModel& layout) {
    if (!isValidSide(layout.rows) || !isValidSide(layout.columns)) return false;
    for (const UnionCell& cell : layout.cells) {
        const UnionPosition& p = cell.position;
        // Without this test a cell outside the grid would count as a filled place and hide an
        // empty one.
        if (p.row < 1 || p.row > layout.rows || p.column < 1 || p.column > layout.columns) return false;
    }
    // Positions are unique, so as many cells as places fill every place.
    return qint64(layout.cells.size()) == qint64(layout.rows) * qint64(layout.columns);
}

QString fileNameOf(const QString& name) { return name + QStringLiteral(".txt"); }

std::optional<QString> layoutNameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash: "/a.b/c" has no extension and gives nothing, while
    // "/x/wall.v2.txt" gives "wall.v2". With neither character both indexes are -1, which also
    // gives nothing.
    if (dot <= slash) return std::nullopt;
    return path.mid(slash + 1, dot - slash - 1);
}

std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    // Read as 64 bits and then checked, so 3000000000 is refused instead of wrapping into an int.
    // Trimming also removes a carriage return left at the end of a line's last field.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

// Checks the sides, the host and each cell's device before any text is built, and stops at the
// first error. Cell positions are not checked here, nor whether each place is filled; isComplete()
// answers that.
Composed compose(const UnionDataModel& layout) {
    if (!layout.host) return {{}, ComposeError::noHost};
    if (!isValidSide(layout.rows) || !isValidSide(layout.columns)) return {{}, ComposeError::sideOutOfRange};
    // The reader's own check: what passes it reads back as it was written.
    const auto refused = [](const DeviceInfo& device, int cell) -> std::optional<Composed> {
        switch (checkDevice(device.wifiName, device.ip)) {
        case FieldCheck::ok: return std::nullopt;
        case FieldCheck::name: return Composed{{}, ComposeError::badName, cell};
        case FieldCheck::address: return Composed{{}, ComposeError::badAddress, cell};
        }
        return std::nullopt;
    };
    // The index -1 stands for the host; cells are reported by their place in the list.
    if (std::optional<Composed> no = refused(*layout.host, -1)) return *no;
    for (qsizetype i = 0; i < layout.cells.size(); ++i) {
        if (std::optional<Composed> no = refused(layout.cells[i].device, int(i))) return *no;
    }
    const QChar comma(QLatin1Char(','));
    const QChar end(QLatin1Char('\n'));
    QString text = QString::number(layout.rows) + comma + QString::number(layout.columns) + comma +
                   (layout.heightFlag ? QStringLiteral("1") : QStringLiteral("0")) + comma + layout.host->wifiName +
                   comma + layout.host->ip + end;
    for (const UnionCell& cell : layout.cells) {
        text += cell.device.wifiName + comma + cell.device.ip + comma + QString::number(cell.position.row) + comma +
                QString::number(cell.position.column) + end;
    }
    return {text, ComposeError::none};
}

std::optional<UnionDataModel> parse(const QByteArray& bytes, const QString& path) {
    const std::optional<QString> name = layoutNameOf(path);
    if (!name) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // Must follow the conversion to QString above, since the decoder notices bad bytes only while
    // converting.
    if (decoder.hasError()) return std::nullopt;

    UnionDataModel layout;
    layout.path = path;
    layout.name = *name;
    const QStringList lines = linesOf(text);
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QString& line = lines[number];
        // The line feed that ends the last line leaves an empty piece here. An empty first line is
        // skipped as well, but no later line is then read as the header, so the layout is refused
        // at the end.
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (number == 0) {
            // Too few fields refuse the file; additional ones are ignored.
            if (fields.size() < headerFields) return std::nullopt;
            const std::optional<int> rows = parseInteger(fields[0]);
            const std::optional<int> columns = parseInteger(fields[1]);
            const std::optional<int> flag = parseInteger(fields[2]);
            if (!rows || !columns || !flag) return std::nullopt;
            layout.rows = *rows;
            layout.columns = *columns;
            // Only 1 sets the flag; any other integer counts as false.
            layout.heightFlag = *flag == 1;
            // A name no display could have or an address that is none (hand-edited or
            // damaged file): the layout is left out.
            if (checkDevice(fields[3], fields[4]) != FieldCheck::ok) return std::nullopt;
            layout.host = deviceOf(fields[3], fields[4]);
            continue;
        }
        if (fields.size() < cellFields) return std::nullopt;
        const std::optional<int> row = parseInteger(fields[2]);
        const std::optional<int> column = parseInteger(fields[3]);
        if (!row || !column || checkDevice(fields[0], fields[1]) != FieldCheck::ok) return std::nullopt;
        // When two lines name the same position, the later device wins but keeps the earlier
        // line's place in the order.
        layout.setCell({*row, *column}, deviceOf(fields[0], fields[1]));
    }
    // Also leaves out a file without a header (rows stay 0).
    if (!isValidSide(layout.rows) || !isValidSide(layout.columns)) return std::nullopt;
    return layout;
}

std::optional<QList<UnionDataModel>> readFolder(const QString& folder) {
    const QDir dir(folder);
    // An empty path has to be caught separately, because QDir takes it for the current directory.
    // Nothing is returned for a missing folder, while a folder without layouts gives an empty
    // list.
    if (folder.isEmpty() || !dir.exists()) return std::nullopt;
    QList<UnionDataModel> layouts;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // Only the layouts' own names: not a writer's leftover temporary or any other file.
        if (entry.isDir() || !entry.fileName().endsWith(QLatin1String(".txt"))) continue;
        QFile file(entry.filePath());
        // A file that cannot be opened or parsed is skipped without a report, so the result may
        // hold fewer layouts than the folder has text files.
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (std::optional<UnionDataModel> layout = parse(file.readAll(), entry.filePath())) layouts.append(*layout);
    }
    return layouts;
}

FileWriteResult writeText(const QString& text, const QString& path) {
    // Splits the path into the file name and folder that the saving function takes separately; a
    // bare name gives the folder ".".
    const QFileInfo info(path);
    return ZyrFileUtil::saveStringContentToLocal(text, info.fileName(), info.path());
}

}  // namespace UnionLayoutFile
