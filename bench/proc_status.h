#pragma once
#include <QByteArray>
#include <QFile>

// A "<field>: <n> kB" line of /proc/self/status (VmRSS, VmHWM), in KiB; -1 when unread.
inline qint64 procStatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ":";
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
