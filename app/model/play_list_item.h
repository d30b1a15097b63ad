#pragma once
#include <QString>

// One row of a play list, a named play list or the display's video library.
struct PlayListItem {
    QString fileName;
    QString size;       // as the display writes it ("12M", "800K", ...)
    QString playTimes;  // play count as text
    QString extra;      // kept as read and written back unchanged
    QString localPath;  // local copy, "" when read from a display

    bool operator==(const PlayListItem&) const = default;
};

// The name of one named play list.
struct MultiPlayListItem {
    QString name;

    bool operator==(const MultiPlayListItem&) const = default;
};
