/*
 * Keeps the list names and the index in use as the display reports them, and turns presses on the
 * screen into device requests. A read runs in two steps, names first and then the index, and
 * multiPlayListId is raised after the second reply, whether it succeeded or not. Applying or
 * deleting a list changes nothing locally: success starts a new read, so the rows follow the
 * display. Reply handlers hold a shared pointer to this object, so it outlives a request still
 * under way. Editing, adding and the video library each get a fresh state object that is handed to
 * a dialog.
 */
#include "pages/multiPlayList/multi_play_list_view_model.h"

#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "common/utils/pressed_item.h"
#include "common/view/widget/busy_overlay.h"
#include "pages/home/home_view_model.h"
#include "pages/multiPlayList/multi_play_list_dialogs.h"
#include "pages/multiPlayList/play_list_editor.h"
#include "pages/multiPlayList/video_library.h"
#include "pages/playList/play_list_view_model.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"

#include <QWidget>

namespace {
using S = StringExtension;
}  // namespace

// shared_from_this() requires that a shared_ptr already owns this object, so this must not be
// called from a constructor.
std::shared_ptr<MultiPlayListViewModel> MultiPlayListViewModel::self() {
    return std::static_pointer_cast<MultiPlayListViewModel>(shared_from_this());
}

// Checked at each call, because the list and the index arrive in separate replies and may not
// match. With three lists, index 2 gives row 2, while 3 or -1 gives -1.
int MultiPlayListViewModel::usingRow() const {
    const int index = usingIndex.value();
    return index >= 0 && index < multiPlayList.value().size() ? index : -1;
}

void MultiPlayListViewModel::setDevice(std::shared_ptr<HoloDevice> device) {
    _device = std::move(device);
    _readMultiPlayList();
}

void MultiPlayListViewModel::_readMultiPlayList() {
    if (!_device) return;
    BusyOverlay::show(S::tr("loading"));
    auto vm = self();
    model().readMultiPlayList(
        [vm](const ResponseModel<QList<MultiPlayListItem>>& response) {
            // Dismissed before the result is looked at, so a failed read does not leave the
            // overlay up.
            BusyOverlay::dismiss();
            if (!response.isSuccess()) {
                ToastUtil::errorToast("dataAqFailed");
                return;
            }
            // A successful reply without data counts as a display with no lists. The redraw is
            // left to the index reply, which raises the id on both of its paths.
            vm->_setMultiPlayList(response.data.value_or(QList<MultiPlayListItem>{}));
            vm->_readUsingIndex();
        },
        _device);
}

void MultiPlayListViewModel::_setMultiPlayList(const QList<MultiPlayListItem>& list) { multiPlayList = list; }

void MultiPlayListViewModel::_readUsingIndex() {
    auto vm = self();
    model().readCurrentPlayListIndex(
        [vm](const ResponseModel<int>& response) {
            // A success without a value is treated as a failure: the earlier usingIndex stays, and
            // usingRow() checks it against the new list.
            if (response.isSuccess() && response.data) {
                vm->_setUsingIndex(*response.data);
                return;
            }
            ToastUtil::errorToast("dataAqFailed");
            // The rows show the list just stored, so a row acts on the list it names.
            vm->notifyDataChanged({multiPlayListId});
        },
        _device);
}

void MultiPlayListViewModel::_setUsingIndex(int index) {
    usingIndex = index;
    notifyDataChanged({multiPlayListId});
}

void MultiPlayListViewModel::useThisPlayList(int index) {
    if (!_device) return;
    auto vm = self();
    model().setUsingPlayList(
        index,
        [vm](const ResponseModel<bool>& response) {
            // The mark moves after the display has confirmed and been read again. Until then the
            // old row stays marked, and after a failure it remains so.
            if (response.isSuccess()) vm->_readMultiPlayList();
            else ToastUtil::errorToast("dataAqFailed");
        },
        _device);
}

void MultiPlayListViewModel::askDeletePlayList(int index) {
    if (index < 0 || index >= multiPlayList.value().size()) return;
    // Copied now, because the row number alone could point to a different list by the time the
    // question is answered.
    const QString name = multiPlayList.value().at(index).name;
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("deleteFileTip1") + " " + name + "?", confirmBoxHeight,
        [vm, index, name] {
            // The lists may have been read again while the box was open.
            const int target = findPressedItem(vm->multiPlayList.value(), index, name,
                                               [](const MultiPlayListItem& item) { return item.name; });
            // A negative target means the list asked about was not found any more; nothing is
            // deleted then, rather than whatever now sits in that row.
            if (target >= 0) vm->deletePlayList(target);
            else ToastUtil::errorToast("deleteFailed");
            // Closes the question on both paths, without waiting for the display's answer to the
            // deletion.
            vm->back();
        },
        S::tr("deletePlayList"), *this, confirmBoxWidth);
}

void MultiPlayListViewModel::deletePlayList(int index) {
    if (!_device) return;
    BusyOverlay::show(S::tr("playListDeleting"));
    auto vm = self();
    model().deletePlayList(
        index,
        [vm](const ResponseModel<bool>& response) {
            BusyOverlay::dismiss();
            // Deleting can shift the lists behind it, and positions are what the commands carry,
            // so the names are read again before the rows are redrawn.
            if (response.isSuccess()) vm->_readMultiPlayList();
            else ToastUtil::errorToast("deleteFailed");
        },
        _device);
}

void MultiPlayListViewModel::editPlayList(int index) {
    // The range check also guards the at() below; a press on a row that no longer exists is
    // dropped silently.
    if (!_device || index < 0 || index >= multiPlayList.value().size()) return;
    // Saved under the name shown, even when the lists are read again meanwhile.
    const QString name = multiPlayList.value().at(index).name;
    BusyOverlay::show(S::tr("loading"));
    auto vm = self();
    model().readDevicePlayListByIndex(
        index,
        [vm, name](const ResponseModel<QList<PlayListItem>>& response) {
            BusyOverlay::dismiss();
            if (!response.isSuccess()) {
                ToastUtil::errorToast("dataAqFailed");
                return;
            }
            // The editor exists only after a successful read, so a failed one opens no dialog. A
            // reply without data opens it empty.
            auto editor = std::make_shared<PlayListEditor>(vm, PlayListEditor::Kind::edit, name,
                                                           response.data.value_or(QList<PlayListItem>{}));
            vm->notifyDataChanged({PlayListEditor::updatePlayListId});
            MultiPlayListDialogs::showEditor(editor);
        },
        _device);
}

// Nothing is read first, so no display is needed to open the dialog; PlayListEditor checks for one
// before it picks videos or saves.
void MultiPlayListViewModel::addPlayList() {
    MultiPlayListDialogs::showEditor(std::make_shared<PlayListEditor>(self(), PlayListEditor::Kind::add));
}

void MultiPlayListViewModel::editVideoList() {
    if (!_device) return;
    BusyOverlay::show(S::tr("loading"));
    // Created before the request and held by the reply handler: on failure it is dropped with the
    // handler, on success it is filled before the dialog draws from it.
    auto library = std::make_shared<VideoLibrary>(self());
    model().readVideoList(
        [library](const ResponseModel<QList<PlayListItem>>& response) {
            BusyOverlay::dismiss();
            if (!response.isSuccess()) {
                ToastUtil::errorToast("videoListDataAqFailed");
                return;
            }
            library->setVideoList(response.data.value_or(QList<PlayListItem>{}));
            MultiPlayListDialogs::showLibrary(library);
        },
        _device);
}

void MultiPlayListViewModel::backToPre() {
    if (embedded) {
        // Embedded, this screen replaced the table inside the union screen, so switching that
        // screen's page type is enough and Home is left alone.
        if (auto playList = findViewModel<PlayListViewModel>()) playList->setPlayListPageType(PlayListPageType::playList);
        return;
    }
    // embedded is false whenever this point is reached. If Home's view model is not found, the
    // press does nothing.
    if (auto home = findViewModel<HomeViewModel>())
        home->setPageJumpType(PageJumpType(RightPageType::playList, _device, embedded));
}
