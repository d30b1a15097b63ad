/*
 * Builds the local path of a play list and writes its text there. write() checks the list name,
 * then the display name, then the fields, and touches the disk only after all three pass; the
 * first failing step decides the reported Failure.
 */
#include "pages/playList/play_list_file.h"

#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "model/play_list_text.h"
#include "utils/zyr_file_util.h"

namespace PlayListFile {

QString path(const QString& displayName, const QString& listName) {
    const std::optional<QString> folder = SafePath::join(GlobalConfig::playListPath, displayName);
    if (!folder) return QString();
    // A refused list name also ends as an empty path, so callers have one value to test.
    return SafePath::join(*folder, listName).value_or(QString());
}

Written write(const QString& displayName, const QString& listName, const QList<PlayListItem>& items,
              bool androidLineEnds) {
    Written result;
    // Tested before the folder, so when both names are bad the failure is listName.
    if (!SafePath::isSafeSegment(listName)) {
        result.failure = Failure::listName;
        return result;
    }
    const std::optional<QString> folder = SafePath::join(GlobalConfig::playListPath, displayName);
    if (!folder) {
        result.failure = Failure::displayName;
        return result;
    }
    // Formatting comes before writing, so a field that cannot be stored leaves an existing file as
    // it was.
    const std::optional<QByteArray> text = PlayListText::format(items, androidLineEnds);
    if (!text) {
        result.failure = Failure::field;
        return result;
    }
    const FileWriteResult written = ZyrFileUtil::copyFile(*text, listName, *folder);
    if (!written.ok) {
        result.failure = Failure::write;
        result.error = written.error;
        return result;
    }
    result.path = written.path;
    return result;
}

}  // namespace PlayListFile
