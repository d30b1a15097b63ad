#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace transfer_testing {

// Bytes that differ from piece to piece, so a lost, doubled or moved piece shows.
inline QByteArray patternBytes(qint64 size, quint32 seed = 1) {
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = char(x >> 24);
    }
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace transfer_testing
