#pragma once
#include "config/global_config.h"
#include "utils/zyr_file_util.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <memory>

// Writes one downloaded file into a folder (the audio-sync folder by default) as its
// bytes arrive. The bytes go to a temporary file in that folder, which takes the
// file's name only when commit() succeeds, so no half-written copy ever carries the
// name and an older copy stays intact until the new one is whole.
class DownloadMessageSaver {
public:
    explicit DownloadMessageSaver(QString folder = GlobalConfig::audioSyncPath);
    ~DownloadMessageSaver();

    // Starts the file `name` ("" is saved as "Unknown.txt"). False when the name is
    // not one safe path segment or the folder cannot be written.
    bool begin(const QString& name);
    // False once anything failed; later calls do nothing.
    bool write(QByteArrayView bytes);
    // Puts the file in place, replacing one of the same name.
    FileWriteResult commit();
    // Drops what was written.
    void discard();

    bool failed() const { return !_error.isEmpty(); }
    QString error() const { return _error; }

private:
    QString _folder;
    QString _target;
    QString _error;
    std::unique_ptr<QSaveFile> _file;
};
