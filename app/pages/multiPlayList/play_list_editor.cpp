/*
 * Holds the working copy of one play list while its dialog is open, and saves it by writing a
 * local file and sending that to the display. Changes are made on a copy of the rows and stored
 * through _changed(), which raises the ids the dialog redraws by; nothing reaches the display
 * before saveChanges(). The editor is no view model itself, so it raises those ids and makes its
 * requests through the owner. Callbacks hold the editor by shared pointer, so it must be created
 * as a shared_ptr.
 */
#include "pages/multiPlayList/play_list_editor.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "common/view/widget/busy_overlay.h"
#include "device/holo_device.h"
#include "pages/multiPlayList/multi_play_list_dialogs.h"
#include "pages/multiPlayList/multi_play_list_view_model.h"
#include "pages/multiPlayList/video_selection.h"
#include "pages/playList/play_list_edits.h"
#include "pages/playList/play_list_file.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

namespace {
using S = StringExtension;
}  // namespace

// Stores the rows without raising an id, so whoever creates the editor has to open or redraw the
// dialog afterwards.
PlayListEditor::PlayListEditor(std::shared_ptr<MultiPlayListViewModel> owner, Kind kind, QString listName,
                               QList<PlayListItem> items)
    : playList(std::move(items)), _owner(std::move(owner)), _kind(kind), _listName(std::move(listName)) {}

void PlayListEditor::setPlayList(const QList<PlayListItem>& list) {
    playList = list;
    _owner->notifyDataChanged({rowsId()});
}

void PlayListEditor::setEnableSaveButton(bool enable) {
    enableSaveButton = enable;
    _owner->notifyDataChanged({enableSaveButtonId});
}

// The common end of an edit: the rows are stored, and an existing list becomes saveable. For a new
// list the button's state is not touched here.
void PlayListEditor::_changed(const QList<PlayListItem>& list) {
    setPlayList(list);
    if (_kind == Kind::edit) setEnableSaveButton(true);
}

// The edit runs on a copy and reports whether it changed anything. If not, the copy is dropped,
// with no redraw and no enabled save button; the two moves below work alike.
void PlayListEditor::modifyPlayTimes(int row, bool increase) {
    QList<PlayListItem> list = playList.value();
    if (PlayListEdits::modifyPlayTimes(list, row, increase)) _changed(list);
}

void PlayListEditor::moveUpPlayItem(int row) {
    QList<PlayListItem> list = playList.value();
    if (PlayListEdits::moveUp(list, row)) _changed(list);
}

void PlayListEditor::moveDownPlayItem(int row) {
    QList<PlayListItem> list = playList.value();
    if (PlayListEdits::moveDown(list, row)) _changed(list);
}

void PlayListEditor::deleteVideo(int row) {
    QList<PlayListItem> list = playList.value();
    // removeAt() needs a valid row, so a press on a row that is already gone is ignored.
    if (row < 0 || row >= list.size()) return;
    list.removeAt(row);
    _changed(list);
}

// The file name identifies a video: offering "a.mp4" a second time returns false and leaves the
// rows and the save button alone, whatever the item's other fields say.
bool PlayListEditor::addPlayListItem(const PlayListItem& item) {
    for (const PlayListItem& row : playList.value()) {
        if (row.fileName == item.fileName) return false;
    }
    QList<PlayListItem> list = playList.value();
    list.append(item);
    _changed(list);
    return true;
}

void PlayListEditor::clearAllVideo() { _changed({}); }

void PlayListEditor::pressClear() {
    // Editing clears without asking, since the stored list is untouched until it is saved. A new
    // list has no stored version to return to, so there the question comes first.
    if (_kind == Kind::edit) return clearAllVideo();
    auto editor = shared_from_this();
    DialogUtil::showDialog(
        S::tr("clearVideosSure"), MultiPlayListViewModel::confirmBoxHeight,
        [editor] {
            editor->clearAllVideo();
            // Closes the question box, not the editor's own dialog below it.
            editor->owner().back();
        },
        S::tr("clearVideos"), *_owner, MultiPlayListViewModel::confirmBoxWidth);
}

void PlayListEditor::addVideo() {
    const std::shared_ptr<HoloDevice>& device = _owner->device();
    if (!device) return;
    auto selection = std::make_shared<VideoSelection>(_owner);
    auto editor = shared_from_this();
    BusyOverlay::show(S::tr("loading"));
    _owner->model().readVideoList(
        [selection, editor](const ResponseModel<QList<PlayListItem>>& response) {
            BusyOverlay::dismiss();
            if (!response.isSuccess()) {
                ToastUtil::errorToast("videoListDataAqFailed");
                return;
            }
            // Filled before the dialog opens, because that draws from the selection's state.
            selection->setVideoList(response.data.value_or(QList<PlayListItem>{}));
            MultiPlayListDialogs::showSelection(selection, editor);
        },
        device);
}

// An empty result means the name was refused and the user already told why, so the caller just
// stops. A new list named "show" becomes "show.txt"; an edited one keeps its stored name as it is,
// with nothing appended.
QString PlayListEditor::_fileName() const {
    if (_kind == Kind::add && name.isEmpty()) {
        ToastUtil::errorToast("playListNameNotEmpty");
        return QString();
    }
    const QString fileName = _kind == Kind::edit ? _listName : name + QStringLiteral(".txt");
    // The name becomes a local path and the display's file name: one safe segment only.
    if (!SafePath::isSafeSegment(fileName)) {
        ToastUtil::errorToast("playListNameIllegal");
        return QString();
    }
    return fileName;
}

// Works in a fixed order: display, name, local file, sending. A failing step ends it with the rows
// intact, so the user can correct the name and save again.
void PlayListEditor::saveChanges() {
    const std::shared_ptr<HoloDevice>& device = _owner->device();
    if (!device) return;
    const QString fileName = _fileName();
    if (fileName.isEmpty()) return;
    const PlayListFile::Written written =
        PlayListFile::write(device->name, fileName, playList.value(), device->isAndroidDevice());
    // Sending uses the file at written.path, so each failure has to return before it is reached.
    switch (written.failure) {
    case PlayListFile::Failure::none: break;
    case PlayListFile::Failure::listName: ToastUtil::errorToast("playListNameIllegal"); return;
    case PlayListFile::Failure::field: ToastUtil::errorToast("fileNameIllegal"); return;
    case PlayListFile::Failure::displayName:
    case PlayListFile::Failure::write:
        qWarning() << "play list editor: cannot write the local copy:" << written.error;
        ToastUtil::errorToast("saveFail");
        return;
    }
    auto editor = shared_from_this();
    _owner->model().sendFile(
        FileModel{fileName, written.path, 0, QString()}, CommonModel::playListFile, device, [](int, int) {},
        [editor](bool ok, int) {
            if (!ok) {
                ToastUtil::errorToast("saveFail");
                return;
            }
            ToastUtil::successToast("saveSuccess");
            // A new list adds a name to the screen, so the names are read again after a delay; an
            // edited list keeps its name and needs no new read. The timer belongs to the
            // application and holds the view model, so it still fires after the dialog has closed.
            if (editor->_kind == Kind::add) {
                auto vm = editor->_owner;
                QTimer::singleShot(MultiPlayListViewModel::rereadDelayMs, QCoreApplication::instance(),
                                   [vm] { vm->_readMultiPlayList(); });
            }
            // Optional, and called after a confirmed transfer only, so a failed save leaves the
            // dialog to the user.
            if (editor->onSaved) editor->onSaved();
        });
}
