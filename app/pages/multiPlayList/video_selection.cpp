/*
 * Keeps the library videos and the positions ticked among them, and turns the ticks into editor
 * rows. Each setter changes the state first and then raises its ids, so listeners read the new
 * values.
 */
#include "pages/multiPlayList/video_selection.h"

#include "pages/multiPlayList/multi_play_list_view_model.h"

void VideoSelection::setVideoList(const QList<PlayListItem>& list) {
    videoList = list;
    _owner->notifyDataChanged({videoListId});
}

void VideoSelection::setSelectedListIndex(int position) {
    if (position < 0 || position >= videoList.value().size()) return;
    // A reference, so the held list is edited in place. Ticking 2, then 0, then 2 again leaves
    // only 0.
    QList<int>& ticked = selectedListIndex.value();
    if (ticked.contains(position)) ticked.removeAll(position);
    else ticked.append(position);
    _owner->notifyDataChanged({selectedListIndexId});
}

void VideoSelection::setAllSelected(bool value) {
    allSelected = value;
    QList<int> ticked;
    if (value) {
        for (int i = 0; i < videoList.value().size(); ++i) ticked.append(i);
    }
    selectedListIndex = ticked;
    _owner->notifyDataChanged({selectedListIndexId, allSelectedId});
}

QList<PlayListItem> VideoSelection::selectedItems() const {
    QList<PlayListItem> items;
    for (int position : selectedListIndex.value()) {
        // setVideoList keeps old ticks, so a position may lie past a shorter list. With ticks 4, 1
        // and three videos, only position 1 is returned.
        if (position < 0 || position >= videoList.value().size()) continue;
        PlayListItem item = videoList.value().at(position);
        item.playTimes = QStringLiteral("1");
        item.extra = QString();
        items.append(item);
    }
    return items;
}
