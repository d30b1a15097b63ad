#pragma once
#include "model/play_list_item.h"

#include <QList>
#include <QString>

// The local copy of a play list that is about to be uploaded:
// playListPath/<display name>/<list name>.
namespace PlayListFile {

enum class Failure {
    none,
    listName,     // the list name is not one safe path segment
    displayName,  // the display name is not one safe path segment
    field,        // a field holds "," or a line break
    write,        // the file could not be written
};

struct Written {
    Failure failure = Failure::none;
    QString path;
    QString error;
    bool ok() const { return failure == Failure::none; }
};

// The local path; empty when either name cannot be one path segment.
QString path(const QString& displayName, const QString& listName);

// Writes the play-list text of `items`, replacing the file as a whole, so that an
// upload still reading the former file keeps reading it unchanged.
Written write(const QString& displayName, const QString& listName, const QList<PlayListItem>& items,
              bool androidLineEnds);

}  // namespace PlayListFile
