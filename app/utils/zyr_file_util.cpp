#include "utils/zyr_file_util.h"

#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "platform/platform_registry.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

const QStringList& ZyrFileUtil::supportedMediaExtensions() {
    static const QStringList list = {"rmvb", "mkv", "wmv", "mp4", "avi", "mov", "gif",
                                     "jpg",  "jpeg", "bmp", "png", "flv", "webm"};
    return list;
}

void ZyrFileUtil::pickFiles(bool allowMultiple, const QString& dialogTitle,
                            std::function<void(QList<FileModel>)> done, PickFileType type) {
    FilePicker* picker = Platform::get<FilePicker>();
    if (!picker) {
        // Without a picker the caller gets the same empty list as after a cancel, delivered from
        // the event loop.
        QTimer::singleShot(0, [done] { done({}); });
        return;
    }
    picker->pickFiles(allowMultiple, dialogTitle, type, [done](const QList<PickedFile>& picked) {
        QList<FileModel> files;
        for (const PickedFile& p : picked) {
            files.append(FileModel{p.name, p.path, p.size, FileModel::extensionOf(p.name)});
        }
        done(files);
    });
}

bool ZyrFileUtil::isSupportFile(const FileModel& file) {
    // The list is in lower case without dots, so lowering the extension lets "CLIP.MP4" match
    // "mp4". New entries must keep that form.
    return supportedMediaExtensions().contains(FileModel::extensionOf(file.name).toLower());
}

bool ZyrFileUtil::isUpdateFile(const FileModel& file) {
    static const QStringList names = {"rendo_stream", "QV_watchdog", "startup_seq", "rendo_build"};
    // These names must match whole and in exact case. "QV_core" may stand anywhere in the name,
    // and the extensions ignore case, so "UPDATE.BIN" passes by its extension.
    if (names.contains(file.name)) return true;
    if (file.name.contains(QLatin1String("QV_core"))) return true;
    static const QStringList exts = {"apk", "bin", "pof"};
    return exts.contains(FileModel::extensionOf(file.name).toLower());
}

QString ZyrFileUtil::readContent(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty string as a missing or an empty one.
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

namespace {
FileWriteResult writeBytes(const QByteArray& bytes, const QString& fileName, const QString& folder) {
    FileWriteResult result;
    // The name is checked before the folder is made, so a refused name leaves nothing on disk.
    const auto path = SafePath::join(folder, fileName);
    if (!path) {
        result.error = QStringLiteral("refused file name: %1").arg(fileName);
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot create folder %1").arg(folder);
        return result;
    }
    // Written beside and renamed over the old file: a reader that has the old file
    // open (an upload) keeps reading it whole.
    QSaveFile f(*path);
    if (!f.open(QIODevice::WriteOnly)) {
        result.error = f.errorString();
        return result;
    }
    // On a short write or failed commit, QSaveFile discards its temporary file and the old file
    // stays as it was. The result's path is set only on success.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        result.error = f.errorString();
        return result;
    }
    result.ok = true;
    result.path = *path;
    return result;
}
}  // namespace

FileWriteResult ZyrFileUtil::copyFile(const QByteArray& bytes, const QString& fileName, const QString& folder) {
    const QString dir = folder.isEmpty() ? GlobalConfig::appSupportPath + GlobalConfig::pathSeparator + "Unknown" : folder;
    const QString name = fileName.isEmpty() ? QStringLiteral("Unknown.txt") : fileName;
    return writeBytes(bytes, name, dir);
}

FileWriteResult ZyrFileUtil::saveStringContentToLocal(const QString& content, const QString& fileName,
                                                      const QString& folder) {
    const QString dir = folder.isEmpty() ? GlobalConfig::playListPath : folder;
    // Unlike in copyFile(), an empty file name gets no default here and goes to the path check as
    // it is.
    return writeBytes(content.toUtf8(), fileName, dir);
}

std::optional<QByteArray> ZyrFileUtil::readAsset(const QString& assetName) {
    // The ":/" prefix reads from Qt's resource system. An empty optional means the asset could not
    // be opened, while an empty asset gives an empty array.
    QFile f(QStringLiteral(":/") + assetName);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

std::optional<QString> ZyrFileUtil::saveAssetsFile(const QString& assetName) {
    StandardFolders* folders = Platform::get<StandardFolders>();
    const auto bytes = readAsset(assetName);
    if (!folders || !bytes) return std::nullopt;
    const QString name = assetName.section('/', -1);
    // A copy that already holds these bytes stays: nothing is written (and synced to
    // disk) at every start.
    if (const auto path = SafePath::join(folders->documents(), name)) {
        QFile existing(*path);
        if (existing.size() == bytes->size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == *bytes) {
            GlobalConfig::splashVideoPath = *path;
            return *path;
        }
    }
    const FileWriteResult written = writeBytes(*bytes, name, folders->documents());
    if (!written.ok) return std::nullopt;
    GlobalConfig::splashVideoPath = written.path;
    return written.path;
}

bool ZyrFileUtil::isLeftoverTemporary(const QString& fileName) {
    static const QRegularExpression temporary(QStringLiteral("^.+\\.txt\\.[A-Za-z0-9]{6}$"));
    return temporary.match(fileName).hasMatch();
}

int ZyrFileUtil::removeLeftoverTemporaries(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    int removed = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (!isLeftoverTemporary(entry.fileName())) continue;
        if (QFile::remove(entry.filePath())) ++removed;
        else qWarning() << "leftover temporary file not removed:" << entry.filePath();
    }
    return removed;
}

