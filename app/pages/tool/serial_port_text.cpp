/*
 * Reads and writes the list by plain splitting and joining at commas, with no quoting, so each
 * field depends on its position in the line. The reader and the line-end search share one pattern;
 * appending reuses the ending found, which lets old and new rows split alike.
 */
#include "pages/tool/serial_port_text.h"

#include "common/utils/safe_path.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QString kLf = QStringLiteral("\n");

// CR LF, LF and a lone CR each end a line.
const QRegularExpression& lineEnds() {
    // CR LF has to be tried before a lone CR, or lineEnd would report CR for a CR LF text.
    static const QRegularExpression ends(QStringLiteral("\r\n|\n|\r"));
    return ends;
}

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
    for (const QString& l : text.split(lineEnds())) {
        if (l.isEmpty()) continue;
        const QStringList fields = l.split(QLatin1Char(','));
        if (fields.size() < 3) continue;
        rows.append(PlayListItem{fields[0], fields[1], QString(), QString(), fields[2]});
    }
    return rows;
}

QString encode(const QList<PlayListItem>& rows) {
    QString text;
    for (const PlayListItem& row : rows) text += line(row) + kLf;
    return text;
}

QString lineEnd(const QString& text) {
    const QRegularExpressionMatch first = lineEnds().match(text);
    return first.hasMatch() ? first.captured() : kLf;
}

QString append(const QString& text, const QList<PlayListItem>& rows) {
    const QString end = lineEnd(text);
    QString out = text;
    // An unfinished last line gets its end first; otherwise "a,1,p" and a new "b,2,q" would run
    // together into one row.
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')) && !out.endsWith(QLatin1Char('\r'))) out += end;
    for (const PlayListItem& row : rows) out += line(row) + end;
    return out;
}

}  // namespace SerialPortText
