#pragma once
#include <QString>
#include <QtGlobal>

// A local file: one picked by the user or one the program generated.
struct FileModel {
    QString name;       // file name with extension, as sent to a display
    QString path;       // full local path
    qint64 size = 0;    // bytes
    QString extension;  // text after the last "." of name (the whole name when it has none)

    static QString extensionOf(const QString& name) {
        const int dot = name.lastIndexOf('.');
        return dot < 0 ? name : name.mid(dot + 1);
    }
};
