#pragma once
#include "model/play_list_item.h"

#include <QList>
#include <QString>

// SerialPortText.txt, the tool's own video list: one row per line, the file name, its
// size text and the path of its copy, separated by commas. CR LF, LF and a lone CR all
// end a line when it is read; a list written new ends its lines with LF.
namespace SerialPortText {

// Bytes / 1048576 with two decimals and " M": 1000000 bytes -> "0.95 M".
QString sizeText(qint64 bytes);
// Whether a name can be one field of the list (no comma, no line break).
bool isListableName(const QString& name);

// The rows of a list text. Empty lines and lines of fewer than three fields are left out.
QList<PlayListItem> parse(const QString& text);
// The list text of `rows`.
QString encode(const QList<PlayListItem>& rows);
// The first line end of `text` (CR LF, LF or CR); LF when it has none.
QString lineEnd(const QString& text);
// `text` followed by one line per row, with the line end `text` already uses, so
// that the reader sees every old and new row.
QString append(const QString& text, const QList<PlayListItem>& rows);

}  // namespace SerialPortText
