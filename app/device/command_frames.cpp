#include "device/command_frames.h"

#include "common/utils/secret_text.h"

#include <QStringList>

namespace CommandFrames {

namespace {

constexpr qsizetype maxByte = 255;

QByteArray header(quint8 first, quint8 code) {
    QByteArray frame;
    frame.append(char(first));
    frame.append(char(0x35));
    frame.append(char(0xA4));
    frame.append(char(code));
    return frame;
}

// The two halves of `joined` around its only `separator`.
std::optional<QStringList> split(const QString& joined, QChar separator) {
    const QStringList parts = joined.split(separator);
    if (parts.size() != 2) return std::nullopt;
    return parts;
}

}  // namespace

// The library selector 1 with index 5 gives 0x0105. An index above 255 would spill into the
// selector's byte.
std::optional<qint64> selectorAndIndex(int selector, int index) {
    if (index < 0 || index > 0xFF) return std::nullopt;
    return (qint64(selector) << 8) | index;
}

std::optional<qint64> wholeIndex(int index) {
    if (index < -1 || index > 0xFFFF) return std::nullopt;
    // The mask turns -1 into 0xFFFF, so -1 and 65535 send the same data.
    return index & 0xFFFF;
}

qint64 flag(bool on, bool inverted) { return on != inverted ? 1 : 0; }

QString clockText(const QDateTime& now) { return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

std::optional<QByteArray> openTime(const QString& startAndStop, const QDateTime& now) {
    // The start and the stop are the first two parts; any after them are left out.
    const QStringList parts = startAndStop.split(QLatin1Char(','));
    if (parts.size() < 2) return std::nullopt;
    const QByteArray clock = clockText(now).toUtf8();
    const QByteArray start = parts.at(0).toUtf8();
    const QByteArray stop = parts.at(1).toUtf8();
    // Counts the bytes after this one: three of header, three lengths and the texts. A 19 byte
    // clock with two 5 byte times gives 35.
    const qsizetype follow = 6 + clock.size() + start.size() + stop.size();
    if (follow > maxByte) return std::nullopt;
    QByteArray frame = header(quint8(follow), CommandCode::openTime);
    frame.append(char(clock.size()));
    frame.append(char(start.size()));
    frame.append(char(stop.size()));
    return frame + clock + start + stop;
}

std::optional<QByteArray> configWifi(const QString& ssidAndPassword) {
    std::optional<QStringList> parts = split(ssidAndPassword, QLatin1Char(':'));
    if (!parts) return std::nullopt;
    const QByteArray ssid = parts->at(0).toUtf8();
    QByteArray password = parts->at(1).toUtf8();
    wipeSecret((*parts)[1]);
    const qsizetype whole = 6 + ssid.size() + password.size();
    std::optional<QByteArray> frame;
    if (whole <= maxByte) {
        frame = header(quint8(whole), CommandCode::configWifi);
        // Room for all of it first: growing would leave copies of the password behind.
        frame->reserve(whole);
        frame->append(char(ssid.size()));
        frame->append(char(password.size()));
        frame->append(ssid);
        frame->append(password);
    }
    wipeSecret(password);
    return frame;
}

std::optional<QByteArray> connectBluetooth(const QString& address) {
    const QByteArray bytes = address.toUtf8();
    // Three header bytes and one length byte follow, so a 17 byte address gives 21.
    const qsizetype follow = 4 + bytes.size();
    if (follow > maxByte) return std::nullopt;
    QByteArray frame = header(quint8(follow), CommandCode::connectBluetooth);
    frame.append(char(bytes.size()));
    return frame + bytes;
}

}  // namespace CommandFrames
