/*
 * Supplies the search request and turns reply texts into displays. parse() does the work and gives
 * either a display or the reason for refusing it; parseReply() drops the reason, and
 * appendReplies() uses that to build a list unique by name.
 */
#include "device/discovery/ssdp_reply_parser.h"

#include "device/discovery/discovery_rules.h"
#include "device/discovery/display_name_rule.h"

namespace SsdpReplyParser {

QByteArray searchRequest() {
    // The empty line at the end closes the header block, as HTTP-style messages require.
    return QByteArrayLiteral("M-SEARCH * HTTP/1.1\r\n"
                             "HOST: 239.255.255.250:1900\r\n"
                             "MAN: \"ssdp:discover\"\r\n"
                             "MX: 5\r\n"
                             "ST: ssdp:orvanta_client\r\n\r\n");
}

Parsed parse(const QString& reply) {
    if (!reply.startsWith(QLatin1String("HTTP/1.1 200 OK"))) return {std::nullopt, QStringLiteral("not an SSDP answer")};

    QStringList lines = reply.split(QStringLiteral("\r\n"));
    // A first line that still holds a line feed means the reply ends its lines with bare line
    // feeds, so it is split again on those.
    if (lines.front().contains(QLatin1Char('\n'))) lines = reply.split(QLatin1Char('\n'));

    DeviceInfo info;
    info.pixelSize = 720;
    static const QString location = QStringLiteral("LOCATION:");
    static const QString server = QStringLiteral("SERVER:");
    for (const QString& line : lines) {
        // The match is case-sensitive and starts at the line's first character. Only the address
        // is trimmed: "SERVER:AB " yields a name that keeps its trailing space.
        if (line.startsWith(location))
            info.ip = line.mid(location.size()).trimmed();
        else if (line.startsWith(server))
            info.wifiName = line.mid(server.size());
    }
    // The address is judged first, so a reply with both a bad address and a bad name is logged for
    // its address.
    if (!DiscoveryRules::isIPv4(info.ip)) return {std::nullopt, QStringLiteral("no IPv4 address")};
    const DisplayNameRule::Problem problem = DisplayNameRule::check(info.wifiName);
    if (problem != DisplayNameRule::Problem::none) return {std::nullopt, DisplayNameRule::describe(problem)};
    return {info, QString()};
}

std::optional<DeviceInfo> parseReply(const QString& reply) { return parse(reply).display; }

bool containsName(const QList<DeviceInfo>& list, const QString& name) {
    for (const DeviceInfo& d : list)
        if (d.wifiName == name) return true;
    return false;
}

void appendReplies(const QStringList& replies, QList<DeviceInfo>& list) {
    for (const QString& reply : replies) {
        std::optional<DeviceInfo> info = parseReply(reply);
        // The list grows inside the loop, so a name repeated within `replies` is caught too and
        // the first reply's address stays.
        if (info && !containsName(list, info->wifiName)) list.append(*info);
    }
}

}  // namespace SsdpReplyParser
