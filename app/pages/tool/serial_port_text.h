#pragma once
#include "model/play_list_item.h"

#include <QList>
#include <QString>

// SerialPortText.txt, the tool's own video list: one row per line, the file name, its
// size text and the path of its copy, separated by commas, each line ended by LF.
namespace SerialPortText {

// Bytes / 1048576 with two decimals and " M": 1000000 bytes -> "0.95 M".
QString sizeText(qint64 bytes);
// Whether a name can be one field of the list (no comma, no line break).
bool isListableName(const QString& name);

// The rows of a list text. The first line end decides between CR LF and LF; empty
// lines and lines of fewer than three fields are left out.
QList<PlayListItem> parse(const QString& text);
// The list text of `rows`.
QString encode(const QList<PlayListItem>& rows);
// `text` followed by one line per row, with the line end `text` already uses, so
// that the reader sees every old and new row.
QString append(const QString& text, const QList<PlayListItem>& rows);

}  // namespace SerialPortText
