#include "device/reply_readers.h"

#include "device/device_protocol.h"
#include "model/play_list_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace ReplyReader {

namespace {

// Bytes ahead of the text. In textLines 6 bytes are too short, 7 are an empty list, and from 8 on
// there is text to decode.
constexpr qsizetype kTextStart = 7;

// The text of a 0x0B reply: nothing when too short or not UTF-8.
ReadResult<QStringList> textLines(const QByteArray& reply) {
    if (reply.size() < kTextStart) return ReadResult<QStringList>::tooShort();
    if (reply.size() == kTextStart) return ReadResult<QStringList>::success({});
    const std::optional<QString> text = decodeUtf8(QByteArrayView(reply).sliced(kTextStart));
    if (!text) return ReadResult<QStringList>::unreadable();
    return ReadResult<QStringList>::success(PlayListText::splitLines(*text));
}

// The cast matters where char is signed: byte 0xFF must give 255, not -1.
int byteAt(const QByteArray& reply, qsizetype at) { return quint8(reply.at(at)); }

// Replaces a value outside the range instead of clamping it: with 360..1023 and a fallback of 360,
// 1500 becomes 360, not 1023.
int inRange(int value, int low, int high, int otherwise) {
    return value >= low && value <= high ? value : otherwise;
}

QString versionText(int major, int minor) {
    return QString::number(major) + '.' + QString::number(minor);
}

}  // namespace

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // A reply is not a file: a U+FEFF at its start is the first character of a name.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

ReadResult<QList<PlayListItem>> playList(const QByteArray& reply) {
    const auto lines = textLines(reply);
    if (!lines.ok()) return {lines.status, {}};
    QList<PlayListItem> items;
    for (const QString& line : lines.value) {
        const QStringList fields = line.split(',');
        // A line with too few fields, such as an empty last one, is skipped without failing the
        // list.
        if (fields.size() < 3) continue;
        PlayListItem item;
        item.fileName = fields.at(0);
        item.size = fields.at(1);
        item.playTimes = fields.at(2);
        // The fourth field counts only when a fifth follows: "a,12,3,x,y" gives "x", "a,12,3,x"
        // gives an empty text.
        item.extra = fields.size() >= 5 ? fields.at(3) : QString();
        items.append(item);
    }
    return ReadResult<QList<PlayListItem>>::success(items);
}

ReadResult<QList<PlayListItem>> videoList(const QByteArray& reply) {
    const auto lines = textLines(reply);
    if (!lines.ok()) return {lines.status, {}};
    QList<PlayListItem> items;
    for (const QString& line : lines.value) {
        if (line.isEmpty()) continue;
        const QStringList parts = line.split(';');
        PlayListItem item;
        item.fileName = parts.at(0);
        item.size = parts.size() >= 2 ? parts.at(1) : QString();
        // The line has no play count that is read here, so each video gets 1.
        item.playTimes = QStringLiteral("1");
        items.append(item);
    }
    return ReadResult<QList<PlayListItem>>::success(items);
}

ReadResult<QList<MultiPlayListItem>> multiPlayList(const QByteArray& reply) {
    const auto lines = textLines(reply);
    if (!lines.ok()) return {lines.status, {}};
    QList<MultiPlayListItem> items;
    for (const QString& line : lines.value) {
        if (!line.isEmpty()) items.append(MultiPlayListItem{line});
    }
    return ReadResult<QList<MultiPlayListItem>>::success(items);
}

ReadResult<int> currentPlayListIndex(const QByteArray& reply) {
    if (reply.size() < 5) return ReadResult<int>::unreadable();
    return ReadResult<int>::success(byteAt(reply, 4));
}

ReadResult<QString> currentPlayListName(const QByteArray& reply) {
    if (reply.size() < 5) return ReadResult<QString>::unreadable();
    // Byte 4 is skipped; a reply of exactly 5 bytes gives an empty name.
    const std::optional<QString> name = decodeUtf8(QByteArrayView(reply).sliced(5));
    if (!name) return ReadResult<QString>::unreadable();
    return ReadResult<QString>::success(*name);
}

// The smallest reply that holds the fields deviceConfig reads at this level. q(i) is byte 3 + i,
// so the length is the last index plus 4: level 12 reads up to q(44) and needs 48. A field added
// there must fit this table, or q() reads past the end.
int deviceConfigLength(int level) {
    if (level < 10) return 42;
    if (level <= 11) return 46;
    if (level == 12) return 48;
    if (level == 13) return 49;
    if (level == 14) return 50;
    if (level <= 16) return 51;
    if (level == 17) return 53;
    if (level == 18) return 54;
    if (level <= 20) return 55;
    if (level == 21) return 57;
    if (level == 22) return 58;
    if (level == 23) return 59;
    if (level == 24) return 60;
    return 61;
}

ReadResult<DeviceConfigModel> deviceConfig(const QByteArray& reply) {
    using R = ReadResult<DeviceConfigModel>;
    if (reply.size() < 4) return R::tooShort();
    auto q = [&reply](int i) { return byteAt(reply, 3 + i); };
    const qint64 size = reply.size();
    // The level is byte 4, so it needs a fifth byte.
    if (size < 5) return R::unreadable();
    const int level = q(1);
    if (size < deviceConfigLength(level)) return R::unreadable();

    DeviceConfigModel c;
    c.runStatus = q(0);
    c.light = q(2);
    const int playIndex = q(3) * 256 + q(4);
    // The high byte comes first: 3 and 231 make 999, which is kept, while 3 and 232 make 1000,
    // which becomes -1.
    c.currentPlayIndex = playIndex >= 1000 ? -1 : playIndex;
    c.timingState = q(6);
    c.sdAvailable = DeviceProtocol::readI64(reply, 3 + 7);

    const int openLength = q(15);
    const int closeLength = q(16);
    if (openLength >= 5 && closeLength >= 5) {
        const qint64 textStart = 3 + 17;
        // The lengths come from the reply and can reach 255 each, so the table's minimum does not
        // cover them.
        if (size < textStart + openLength + closeLength) return R::unreadable();
        const auto open = decodeUtf8(QByteArrayView(reply).sliced(textStart, openLength));
        const auto close = decodeUtf8(QByteArrayView(reply).sliced(textStart + openLength, closeLength));
        if (!open || !close) return R::unreadable();
        c.openTime = *open;
        c.closeTime = *close;
    }

    // This offset does not move with the time texts: two of 8 characters fill bytes 20 to 35, and
    // q(33) is byte 36.
    c.angle = q(33) * 256 + q(34);
    c.volume = q(35);
    c.breath = q(36);
    c.autoPlay = q(38);
    // Fields above the display's level keep the model's defaults.
    if (level >= 10) {
        c.baseVersion = versionText(q(39), q(40));
        c.coreVersion = versionText(q(41), q(42));
        c.coreMinorVersion = QString::number(q(42));
    }
    if (level >= 12) c.fpgaVersion = versionText(q(43), q(44));
    if (level >= 13) c.serverType = q(45);
    if (level >= 14) c.playGap = q(46);
    if (level >= 15) c.multiListFlag = q(47);
    if (level >= 17) {
        c.rotateSpeed = q(48) == 255 ? 0 : q(48);
        c.remote = q(49);
    }
    if (level >= 19) c.playState = q(51);
    if (level >= 22) c.deviceRole = q(54);
    if (level >= 24) c.hotspotState = q(56);
    if (level >= 25) c.g4State = q(57);
    return R::success(c);
}

ReadResult<DeviceMaskConfigModel> maskConfig(const QByteArray& reply) {
    using R = ReadResult<DeviceMaskConfigModel>;
    if (reply.size() < 5) return R::tooShort();
    // The last read, p2(21), ends at byte 26, hence 27 bytes.
    if (reply.size() < 4 + 23) return R::unreadable();
    auto p = [&reply](int i) { return byteAt(reply, 4 + i); };
    auto p2 = [&reply](int i) { return int(DeviceProtocol::readU16(reply, 4 + i)); };

    DeviceMaskConfigModel m;
    // Offsets are sent with 128 added: 128 is 0, 0 is -128 and 255 is 127.
    m.moveX = p(0) - 128;
    m.moveY = p(1) - 128;
    m.maskMode = inRange(p(2), 0, 3, 0);
    m.pureWhiteBg = p(3) != 0 ? 1 : 0;
    m.innerDiameterLength = inRange(p2(4), 0, 360, 0);
    m.blurLength = p(6);
    const int right = p2(7);
    // This range wraps through 0, from 1536 to 2047 and on to 512, so inRange cannot express it;
    // 1000 becomes 0.
    m.rightMaskAngle = (right <= 512 || (right >= 1536 && right <= 2047)) ? right : 0;
    m.rightMaskDistance = inRange(p2(9), 360, 1023, 360);
    m.topMaskAngle = inRange(p2(11), 0, 1024, 0);
    m.topMaskDistance = inRange(p2(13), 360, 1023, 360);
    m.leftMaskAngle = inRange(p2(15), 512, 1536, 512);
    m.leftMaskDistance = inRange(p2(17), 360, 1023, 360);
    m.bottomMaskAngle = inRange(p2(19), 1024, 2047, 1024);
    m.bottomMaskDistance = inRange(p2(21), 360, 1023, 360);
    return R::success(m);
}

ReadResult<QList<BluetoothDeviceModel>> bluetoothList(const QByteArray& reply) {
    using R = ReadResult<QList<BluetoothDeviceModel>>;
    if (reply.size() < 4) return R::tooShort();
    if (reply.size() < kTextStart) return R::unreadable();
    if (reply.size() == kTextStart) return R::success({});
    const std::optional<QString> text = decodeUtf8(QByteArrayView(reply).sliced(kTextStart));
    if (!text) return R::unreadable();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return R::unreadable();
    QList<BluetoothDeviceModel> devices;
    for (const QJsonValue& element : doc.array()) {
        // One bad entry rejects the whole list, unlike the play list reader, which skips such
        // lines.
        if (!element.isObject()) return R::unreadable();
        const QJsonObject object = element.toObject();
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue address = object.value(QStringLiteral("address"));
        if (!name.isString() || !address.isString()) return R::unreadable();
        devices.append({name.toString(), address.toString()});
    }
    return R::success(devices);
}

}  // namespace ReplyReader
