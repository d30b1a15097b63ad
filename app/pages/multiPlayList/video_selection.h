#pragma once
#include "common/mvvm/rx.h"
#include "model/play_list_item.h"

#include <QList>
#include <QString>
#include <memory>

class MultiPlayListViewModel;

// The state of one opening of the selection dialog: the display's video library
// and the rows ticked, in the order they were ticked.
class VideoSelection {
public:
    static inline const QString videoListId = QStringLiteral("videoList");
    static inline const QString selectedListIndexId = QStringLiteral("SelectedListIndex");
    static inline const QString allSelectedId = QStringLiteral("AllSelected");

    explicit VideoSelection(std::shared_ptr<MultiPlayListViewModel> owner) : _owner(std::move(owner)) {}

    Rx<QList<PlayListItem>> videoList;
    Rx<QList<int>> selectedListIndex;
    Rx<bool> allSelected = BoolExtension::listen(false);

    void setVideoList(const QList<PlayListItem>& list);
    // Ticks the row, or unticks it when it is ticked.
    void setSelectedListIndex(int position);
    // Ticks every row in library order, or none.
    void setAllSelected(bool value);
    // The ticked videos in tick order, as editor rows (count "1", no extra field).
    QList<PlayListItem> selectedItems() const;

private:
    std::shared_ptr<MultiPlayListViewModel> _owner;
};
