/*
 * Builds the bytes of the upload and download requests and takes a download message apart again.
 * The builders keep no state; the reader carries its own from one feed to the next, so a message
 * may arrive cut at any byte. Feeding moves through fixed phases: four bytes of T, four of L, the
 * name, then file bytes. After a rejected header or name the reader stays malformed but goes on
 * counting, so the message's end is still found.
 */
#include "socket/transfer_frames.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace TransferFrames {

namespace {
void appendBigEndian64(QByteArray& out, quint64 value) {
    char bytes[8];
    qToBigEndian(value, bytes);
    out.append(bytes, 8);
}
}  // namespace

QByteArray uploadHeader(const QString& name, qint64 dataLength) {
    const QByteArray nameBytes = name.toUtf8();
    const quint64 nameLength = quint64(nameBytes.size());
    QByteArray out;
    out.reserve(17 + nameBytes.size());
    out.append(char(0x01));
    // T counts everything after the leading 0x01, its own 8 bytes included: a 5-byte name with
    // 1000 data bytes gives 16 + 5 + 1000 = 1021 in a message of 1022 bytes.
    appendBigEndian64(out, 16 + nameLength + quint64(std::max<qint64>(dataLength, 0)));
    appendBigEndian64(out, nameLength);
    out.append(nameBytes);
    return out;
}

int uploadProgress(qint64 taken, qint64 headerLength, qint64 dataLength) {
    // With a 22-byte header and 1000 data bytes, 522 taken gives 50, 1021 gives 99 and 1022 gives
    // 100. Without data the result jumps from 0 to 100 once the header is taken.
    if (taken >= headerLength + std::max<qint64>(dataLength, 0)) return 100;
    if (dataLength <= 0) return 0;
    return percent(taken - headerLength, dataLength);
}

int percent(qint64 part, qint64 whole) {
    if (whole <= 0) return 100;
    if (part <= 0) return 0;
    if (part >= whole) return 100;
    // Above this bound part * 100 would overflow 64 bits, so larger values go through a wider
    // type.
    if (part <= std::numeric_limits<qint64>::max() / 100) return int(part * 100 / whole);
#if defined(__SIZEOF_INT128__)
    return int(static_cast<__int128>(part) * 100 / whole);
#else
    return int(static_cast<long double>(part) * 100 / static_cast<long double>(whole));
#endif
}

bool isDownloadIndex(int index) { return index >= 0 && index <= 255; }

std::optional<QByteArray> downloadRequest(const QList<int>& indexes) {
    // The count travels in one byte, hence at most 255; indexes 3 and 7 become the bytes 2, 3, 7.
    if (indexes.isEmpty() || indexes.size() > 255) return std::nullopt;
    QByteArray out;
    out.reserve(indexes.size() + 1);
    out.append(char(indexes.size()));
    for (int index : indexes) {
        if (!isDownloadIndex(index)) return std::nullopt;
        out.append(char(index));
    }
    return out;
}

QByteArray downloadNextRequest(int count) { return QByteArray(1, char(quint8(count))); }

bool DownloadMessageReader::whole() const {
    // Four bytes are already in when T becomes known, so a T of 0 to 3 is whole right then.
    return _totalKnown && _received >= std::max<qint64>(_total, 4);
}

qint64 DownloadMessageReader::dataLength() const {
    if (!_totalKnown || !_nameLengthKnown) return 0;
    return std::max<qint64>(_total - 8 - _nameLength, 0);
}

void DownloadMessageReader::_fail(const QString& why) {
    // The first reason is kept. It must not be empty, since malformed() tests the text itself.
    if (_problem.isEmpty()) _problem = why;
    _head.clear();
}

DownloadMessageReader::Step DownloadMessageReader::feed(QByteArrayView bytes) {
    Step step;
    qint64 pos = 0;
    const qint64 n = bytes.size();
    while (pos < n) {
        if (!_totalKnown) {
            const qint64 take = std::min<qint64>(4 - _head.size(), n - pos);
            _head.append(bytes.data() + pos, take);
            pos += take;
            _received += take;
            if (_head.size() == 4) {
                _total = qint64(qFromBigEndian<quint32>(_head.constData()));
                _totalKnown = true;
                if (_total < 8) _fail(QStringLiteral("declared length %1 is shorter than the header").arg(_total));
            }
            continue;
        }
        const qint64 end = std::max<qint64>(_total, 4);
        if (_received >= end) {
            _extra += n - pos;
            break;
        }
        const qint64 avail = std::min(n - pos, end - _received);
        // A rejected message is counted to its end without being stored, so received() and whole()
        // keep working.
        if (malformed()) {
            _received += avail;
            pos += avail;
            continue;
        }
        if (!_nameLengthKnown) {
            const qint64 take = std::min<qint64>(8 - _head.size(), avail);
            _head.append(bytes.data() + pos, take);
            pos += take;
            _received += take;
            if (_head.size() == 8) {
                _nameLength = qint64(qFromBigEndian<qint32>(_head.constData() + 4));
                _nameLengthKnown = true;
                if (_nameLength < 0)
                    _fail(QStringLiteral("negative name length %1").arg(_nameLength));
                else if (8 + _nameLength > _total)
                    _fail(QStringLiteral("name length %1 exceeds the message").arg(_nameLength));
                else if (_nameLength > maxDownloadNameBytes)
                    _fail(QStringLiteral("name length %1 is too long").arg(_nameLength));
                else if (_total - 8 - _nameLength <= 0)
                    _fail(QStringLiteral("no file bytes"));
            }
            continue;
        }
        if (!_name) {
            // _head still holds the 8 length bytes, so the name is complete at 8 + L. It is
            // decoded only then, because a character may be split between two feeds. L = 0 takes
            // no byte and gives an empty name.
            const qint64 take = std::min<qint64>(8 + _nameLength - _head.size(), avail);
            _head.append(bytes.data() + pos, take);
            pos += take;
            _received += take;
            if (_head.size() == 8 + _nameLength) {
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = decoder.decode(QByteArrayView(_head).sliced(8));
                // decode() converts lazily: the error flag means something only after the
                // conversion to QString above.
                if (decoder.hasError()) {
                    _fail(QStringLiteral("name is not UTF-8"));
                } else {
                    _name = decoded;
                    step.nameReady = true;
                }
                _head.clear();
            }
            continue;
        }
        // File bytes run to the end of the message, so they are one slice of the input.
        step.data = bytes.sliced(pos, avail);
        // There is at most one slice per call: after it either the input is used up or the message
        // has ended and the rest is extra.
        _dataReceived += avail;
        _received += avail;
        pos += avail;
    }
    return step;
}

}  // namespace TransferFrames
