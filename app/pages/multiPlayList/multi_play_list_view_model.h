#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "model/play_list_item.h"
#include "pages/multiPlayList/multi_play_list_model.h"

#include <QList>
#include <QString>
#include <memory>

class HoloDevice;

// The named play lists of one display: which one is in use, applying and deleting
// them, and the dialogs that edit a list, add one and manage the display's video
// library. The dialogs keep their own state for one opening and redraw through
// ids raised here.
class MultiPlayListViewModel : public CommonViewModel<MultiPlayListModel> {
public:
    static inline const QString multiPlayListId = QStringLiteral("MultiPlayList");

    // The re-read after a list was added, and the library's re-reads.
    static constexpr int rereadDelayMs = 1000;
    // The questions of the screen and its editor, in design units.
    static constexpr double confirmBoxWidth = 300;
    static constexpr double confirmBoxHeight = 210;

    // The named lists as the display last reported them; a row's position is the
    // index every command about that list carries.
    Rx<QList<MultiPlayListItem>> multiPlayList;
    // The list in use as the display last reported it; -1 before the first read.
    Rx<int> usingIndex = IntExtension::listen(-1);
    bool embedded = false;

    const std::shared_ptr<HoloDevice>& device() const { return _device; }
    // The row of the list in use; -1 when usingIndex matches no row.
    int usingRow() const;

    // Stores the display and reads its lists.
    void setDevice(std::shared_ptr<HoloDevice> device);
    // Reads the names behind the busy overlay, then the index in use.
    void _readMultiPlayList();

    // Makes the list at index the one in use, then reads the lists again.
    void useThisPlayList(int index);
    // Asks, then deletes the list of that row on the display.
    void askDeletePlayList(int index);
    void deletePlayList(int index);
    // Reads the list at index and opens the edit dialog.
    void editPlayList(int index);
    // Opens the add dialog, empty.
    void addPlayList();
    // Reads the display's video library and opens its dialog.
    void editVideoList();
    // Back to the play list: in place when embedded, else in Home's pane.
    void backToPre();

private:
    std::shared_ptr<MultiPlayListViewModel> self();
    void _setMultiPlayList(const QList<MultiPlayListItem>& list);
    void _readUsingIndex();
    void _setUsingIndex(int index);

    std::shared_ptr<HoloDevice> _device;
};
