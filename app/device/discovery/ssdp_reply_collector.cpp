/*
 * Filters the datagrams of one search as they arrive: size first, then content, then name, then
 * the limit. Kept replies stay as text, to be parsed again by whoever reads them, and each other
 * outcome except a repeated name raises a counter that summary() reports.
 */
#include "device/discovery/ssdp_reply_collector.h"

#include "device/discovery/ssdp_reply_parser.h"

#include <algorithm>

// A negative limit counts as 0.
SsdpReplyCollector::SsdpReplyCollector(int maxDisplays, int maxDatagramBytes)
    : _maxDisplays(std::max(0, maxDisplays)), _maxDatagramBytes(std::max(0, maxDatagramBytes)) {}

void SsdpReplyCollector::take(QByteArrayView data, qint64 size) {
    if (size > _maxDatagramBytes) {
        ++_oversized;
        return;
    }
    // Latin-1 maps each byte to one character, so no byte is lost or merged. The min keeps the
    // view within the bytes `data` really holds.
    const QString text = QString::fromLatin1(data.first(std::min<qint64>(size, data.size())));
    const SsdpReplyParser::Parsed parsed = SsdpReplyParser::parse(text);
    if (!parsed.display) {
        ++_unusable[parsed.problem];
        return;
    }
    const QString& name = parsed.display->wifiName;
    // Checked before the limit, so a repeat from a kept display is not counted as beyond it when
    // the set is full.
    if (_names.contains(name)) return;  // the same display again, e.g. to the next request
    if (_names.size() >= _maxDisplays) {
        ++_beyondLimit;
        return;
    }
    _names.insert(name);
    _replies << text;
}

// Two oversized datagrams and one empty name beside three kept replies give "kept 3; left out: 2
// over 2048 bytes, 1 x empty name" under the default size.
QString SsdpReplyCollector::summary() const {
    QStringList parts;
    if (_beyondLimit > 0)
        parts << QStringLiteral("%1 beyond the limit of %2 displays").arg(_beyondLimit).arg(_maxDisplays);
    if (_oversized > 0)
        parts << QStringLiteral("%1 over %2 bytes").arg(_oversized).arg(_maxDatagramBytes);
    for (auto it = _unusable.cbegin(); it != _unusable.cend(); ++it)
        parts << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
    if (parts.isEmpty()) return QString();
    return QStringLiteral("SSDP search: kept %1; left out: %2").arg(_replies.size()).arg(parts.join(QStringLiteral(", ")));
}
