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

// The line end a text uses: "\r\n" when it holds one and no "\n" comes before the
// first; "\n" otherwise (also for a text without any line end).
QString lineEnd(const QString& text);
// Cuts a text into lines at its lineEnd(). Empty parts are kept.
QStringList splitLines(const QString& text);

}  // namespace PlayListText
