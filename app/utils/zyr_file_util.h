#pragma once
#include "model/file_model.h"
#include "platform/platform_components.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Result of writing a file into one of the program's folders.
struct FileWriteResult {
    bool ok = false;
    QString path;
    QString error;
};

class ZyrFileUtil {
public:
    static const QStringList& supportedMediaExtensions();

    // The platform's file-open dialog; an empty list when cancelled.
    static void pickFiles(bool allowMultiple, const QString& dialogTitle, std::function<void(QList<FileModel>)> done,
                          PickFileType type = PickFileType::any);
    static bool isSupportFile(const FileModel& file);
    static bool isUpdateFile(const FileModel& file);
    // The whole file as UTF-8; "" when it does not exist.
    static QString readContent(const QString& path);
    // Writes into folder/fileName, creating missing folders, replacing the file in
    // one step once the bytes are on disk. "" folder: appSupportPath/Unknown; "" name: Unknown.txt. A name that
    // is not one safe path segment is refused.
    static FileWriteResult copyFile(const QByteArray& bytes, const QString& fileName, const QString& folder);
    // The same for a text; "" folder: the play-list folder.
    static FileWriteResult saveStringContentToLocal(const QString& content, const QString& fileName,
                                                    const QString& folder);
    // Copies a packaged asset into the documents folder under its last path segment
    // (a copy with the same bytes is left as it is).
    static std::optional<QString> saveAssetsFile(const QString& assetName);
    // Reads a packaged asset ("assets/...").
    static std::optional<QByteArray> readAsset(const QString& assetName);

    // A write goes to "<target>.XXXXXX" beside its target first (six letters or
    // digits), then is renamed over it; a program killed in between leaves that file.
    // True for such a file of a "*.txt" target.
    static bool isLeftoverTemporary(const QString& fileName);
    // Removes those files from `folder` and its sub-folders (links are not followed);
    // the number removed. A missing folder is left missing.
    static int removeLeftoverTemporaries(const QString& folder);
};
