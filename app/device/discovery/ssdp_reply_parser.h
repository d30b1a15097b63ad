#pragma once
#include "model/device_info.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Turns SSDP reply texts (one per datagram, bytes as Latin-1 characters) into displays.
namespace SsdpReplyParser {
// The M-SEARCH datagram the displays answer.
QByteArray searchRequest();

// The display one reply describes: status line "HTTP/1.1 200 OK", "LOCATION:" with an
// IPv4 address (trimmed), "SERVER:" with the name (as it stands, under the display-name
// rule). A later header of the same kind wins.
struct Parsed {
    std::optional<DeviceInfo> display;
    QString problem;  // why there is none, for the log
};
Parsed parse(const QString& reply);
// Nothing when the status, the address or the name is missing or unusable.
std::optional<DeviceInfo> parseReply(const QString& reply);

// Appends the displays of `replies`, in order, to `list`, skipping names already in it.
void appendReplies(const QStringList& replies, QList<DeviceInfo>& list);

// True when `list` already holds a display of that name.
bool containsName(const QList<DeviceInfo>& list, const QString& name);
}
