/*
 * Turns the tool's video list into text and back, one comma-separated line per row. Nothing is
 * escaped, so a name has to pass isListableName before it is written, or its commas would shift
 * the fields that parse reads by position.
 */
#include "pages/tool/serial_port_text.h"

#include "common/utils/safe_path.h"
#include "model/play_list_text.h"

#include <QStringList>

namespace {
const QString kLf = QStringLiteral("\n");

QString line(const PlayListItem& row) {
    return row.fileName + QLatin1Char(',') + row.size + QLatin1Char(',') + row.localPath;
}
}  // namespace

namespace SerialPortText {

QString sizeText(qint64 bytes) {
    return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" M");
}

bool isListableName(const QString& name) { return SafePath::isSafeCsvField(name); }

QList<PlayListItem> parse(const QString& text) {
    QList<PlayListItem> rows;
    if (text.isEmpty()) return rows;
    for (const QString& l : PlayListText::splitLines(text)) {
        if (l.isEmpty()) continue;
        const QStringList fields = l.split(QLatin1Char(','));
        if (fields.size() < 3) continue;
        // The third field becomes the local path; the two empty strings are item fields this list
        // does not store.
        rows.append(PlayListItem{fields[0], fields[1], QString(), QString(), fields[2]});
    }
    return rows;
}

QString encode(const QList<PlayListItem>& rows) {
    QString text;
    for (const PlayListItem& row : rows) text += line(row) + kLf;
    return text;
}

QString append(const QString& text, const QList<PlayListItem>& rows) {
    const QString end = PlayListText::lineEnd(text);
    QString out = text;
    // A last line without its end would merge with the first new row, so it is ended first; an
    // empty text gets no blank line.
    if (!out.isEmpty() && !out.endsWith(kLf)) out += end;
    for (const PlayListItem& row : rows) out += line(row) + end;
    return out;
}

}  // namespace SerialPortText
