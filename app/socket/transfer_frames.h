#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// Bytes of the upload and download links, without sockets or files.
namespace TransferFrames {

// Most bytes the upload link hands to the system in one write (header included).
inline constexpr qint64 uploadPieceSize = 4LL << 20;
// Longest file name a download message may carry.
inline constexpr qint64 maxDownloadNameBytes = 4096;

// The start of an upload message: 0x01, T = 16 + L + D and L as unsigned 64-bit
// big-endian, then the UTF-8 name (L bytes). The D data bytes follow it.
QByteArray uploadHeader(const QString& name, qint64 dataLength);

// Progress of an upload whose display has taken `taken` bytes of the message (a header
// of `headerLength` bytes, then `dataLength` file bytes): the share of the file bytes in
// percent, truncated; 100 only once the whole message is taken.
int uploadProgress(qint64 taken, qint64 headerLength, qint64 dataLength);

// part / whole in percent, truncated, within 0..100; 100 when whole is 0 or less.
int percent(qint64 part, qint64 whole);

// A play-list index the download request can carry (one byte).
bool isDownloadIndex(int index);
// N, then each index as one byte. Nothing when an index or the count does not fit
// in a byte, or the list is empty.
std::optional<QByteArray> downloadRequest(const QList<int>& indexes);
// The single byte N that asks the display for its next file.
QByteArray downloadNextRequest(int count);

// Reads one download message as its bytes arrive: T (unsigned 32-bit big-endian,
// the whole message), L (signed 32-bit big-endian), L name bytes (UTF-8), then
// T - 8 - L file bytes. Bytes beyond T are not part of the message.
class DownloadMessageReader {
public:
    struct Step {
        QByteArrayView data;   // file bytes carried by the fed bytes (inside the fed view)
        bool nameReady = false;  // the name became known with these bytes
    };

    Step feed(QByteArrayView bytes);

    // 8 until the first 4 bytes are in, then T.
    qint64 expectedLength() const { return _totalKnown ? _total : 8; }
    // Bytes of the message taken so far (at most T once T is known).
    qint64 received() const { return _received; }
    // Bytes fed after the message's end.
    qint64 extraBytes() const { return _extra; }
    // Progress of the message: received / expected, truncated, 0..100.
    int progress() const { return percent(_received, expectedLength()); }
    // All T bytes are in (for a T below 8: the length bytes at least).
    bool whole() const;
    bool malformed() const { return !_problem.isEmpty(); }
    QString problem() const { return _problem; }
    std::optional<QString> name() const { return _name; }
    qint64 dataLength() const;  // T - 8 - L, once both are known
    qint64 dataReceived() const { return _dataReceived; }

private:
    void _fail(const QString& why);

    QByteArray _head;  // the 8 length bytes and the name while they come in
    qint64 _received = 0;
    qint64 _extra = 0;
    bool _totalKnown = false;
    qint64 _total = 0;
    bool _nameLengthKnown = false;
    qint64 _nameLength = 0;
    std::optional<QString> _name;
    qint64 _dataReceived = 0;
    QString _problem;
};

}  // namespace TransferFrames
