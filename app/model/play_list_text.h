#pragma once
#include "model/play_list_item.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// The play-list text: one item per line, four fields joined by ",", no escaping,
// UTF-8, every line ended by "\n" (Android-based displays) or "\r\n".
namespace PlayListText {

// The text to upload, or nothing when a field holds "," or a line break (the line
// could not be read back as written).
std::optional<QByteArray> format(const QList<PlayListItem>& items, bool androidLineEnds);

// Cuts a text into lines: at "\r\n", unless the part before the first "\r\n" (the
// whole text when there is none) holds a "\n"; then at "\n". Empty parts are kept.
QStringList splitLines(const QString& text);

}  // namespace PlayListText
