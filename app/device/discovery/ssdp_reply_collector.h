#pragma once
#include <QByteArrayView>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// Keeps the SSDP answers of one search within bounds: one reply text per display name,
// at most `maxDisplays` of them, none longer than `maxDatagramBytes`. Everything else is
// dropped as it comes and counted for one summary line.
class SsdpReplyCollector {
public:
    SsdpReplyCollector(int maxDisplays, int maxDatagramBytes);

    // One datagram of `size` bytes; `data` holds its first bytes (all of them when it fits).
    void take(QByteArrayView data, qint64 size);
    // The kept replies, in arrival order, each byte a Latin-1 character.
    const QStringList& replies() const { return _replies; }
    // What was left out, in one line; empty when nothing was.
    QString summary() const;

private:
    int _maxDisplays;
    int _maxDatagramBytes;
    QStringList _replies;
    QSet<QString> _names;
    qint64 _beyondLimit = 0;
    qint64 _oversized = 0;
    QMap<QString, qint64> _unusable;  // by reason
};
