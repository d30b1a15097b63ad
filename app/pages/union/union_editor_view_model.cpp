/*
 * Holds the working copy of a union layout while it is edited, and writes it to a file on save.
 * Setters change the public fields and notify ids, from which the dialog rebuilds its parts;
 * gridState() tells whether the sides can be drawn. Assignments stay in this copy, so the owner's
 * open union is untouched until save() has written the file and calls afterLayoutSaved().
 * saveRefusal() is the common gate of checkSave(), which shows the reason, and save().
 */
#include "pages/union/union_editor_view_model.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "mvvm/known_displays.h"
#include "pages/union/union_view_model.h"
#include "tasks/union_layout_file.h"
#include "utils/toast_util.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {
// A decimal whole number in the 64-bit range, optional sign, white space around it.
std::optional<qint64> parseSide(const QString& text) {
    // " 12 " gives 12 and "-3" gives -3, which the range checks sort out later; "1.5", "0x10" and
    // numbers beyond 64 bits give nothing.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return qint64(value);
}
}  // namespace

// A new union keeps the fields' defaults. For an edit the open union is copied, and its path is
// remembered so that save() can recognise a rename.
UnionEditorViewModel::UnionEditorViewModel(std::shared_ptr<UnionViewModel> owner, bool isEdit)
    : _owner(std::move(owner)), _isEdit(isEdit) {
    if (!_isEdit || !_owner) return;
    const UnionDataModel& open = _owner->currentUnionDataModel.value();
    name = open.name;
    rows = open.rows;
    columns = open.columns;
    heightFlag = open.heightFlag;
    assignments = open.cells;
    _formerPath = open.path;
}

// Empty text keeps the last number, so a field can be cleared and retyped without a toast. A
// number out of range is stored all the same: 101 makes the grid vanish and shows the toast, and
// saveRefusal() rejects it.
void UnionEditorViewModel::setSide(qint64& side, const QString& text) {
    if (text.isEmpty()) return;
    const std::optional<qint64> value = parseSide(text);
    if (!value) {
        ToastUtil::errorToast("illegalParm");
        return;
    }
    side = *value;
    notifyDataChanged({rowColumnId});
    warnTooLarge();
}

void UnionEditorViewModel::setRowsText(const QString& text) { setSide(rows, text); }
void UnionEditorViewModel::setColumnsText(const QString& text) { setSide(columns, text); }

void UnionEditorViewModel::setHeightFlag(bool on) {
    heightFlag = on;
    notifyDataChanged({selectedHeightId});
    warnTooLarge();
}

void UnionEditorViewModel::warnTooLarge() const {
    // Every redraw of the grid while it is too large says so again.
    if (gridState() == GridState::tooLarge) ToastUtil::errorToast("rowColumnTip");
}

UnionEditorViewModel::GridState UnionEditorViewModel::gridState() const {
    // Tested first, so 0 rows with 200 columns counts as empty and brings no "too large" toast.
    if (rows < UnionLayoutFile::minSide || columns < UnionLayoutFile::minSide) return GridState::empty;
    if (rows > UnionLayoutFile::maxSide || columns > UnionLayoutFile::maxSide) return GridState::tooLarge;
    return GridState::drawn;
}

const QList<DeviceInfo>& UnionEditorViewModel::netDeviceList() const { return GlobalConfig::netDeviceList; }

void UnionEditorViewModel::selectDevice(const DeviceInfo& device) {
    selectedDevice = device;
    notifyDataChanged({selectedDeviceId});
}

bool UnionEditorViewModel::isSelected(const DeviceInfo& device) const {
    // The name alone decides; a changed address does not lose the selection.
    return selectedDevice && selectedDevice->wifiName == device.wifiName;
}

// Goes through a temporary UnionDataModel to use its setCell(). The selection is used up: a second
// click does nothing until a display is chosen again.
void UnionEditorViewModel::assign(const UnionPosition& position) {
    if (!selectedDevice) return;
    UnionDataModel working;
    working.cells = assignments;
    working.setCell(position, *selectedDevice);
    assignments = working.cells;
    selectedDevice.reset();
    notifyDataChanged({selectedDeviceId});
}

void UnionEditorViewModel::unassign(const UnionPosition& position) {
    UnionDataModel working;
    working.cells = assignments;
    if (working.removeCell(position)) assignments = working.cells;
}

// The pointer leads into `assignments` and holds only until that list changes, so use it at once
// and do not store it.
const DeviceInfo* UnionEditorViewModel::deviceAt(const UnionPosition& position) const {
    for (const UnionCell& cell : assignments) {
        if (cell.position == position) return &cell.device;
    }
    return nullptr;
}

bool UnionEditorViewModel::isTop(const UnionPosition& position) const {
    return UnionDataModel::isTopPosition(position.row, position.column, heightFlag);
}

void UnionEditorViewModel::searchNetDevice() {
    // One search at a time: the flag is set before the request goes out and cleared in its reply.
    if (searching || !_owner) return;
    searching = true;
    notifyDataChanged({searchingId});
    // The reply holds this pointer, so the view model outlives a dialog closed during the search.
    auto vm = std::static_pointer_cast<UnionEditorViewModel>(shared_from_this());
    _owner->model().searchNetDevice([vm](const QList<DeviceInfo>& found) {
        vm->searching = false;
        // Done before the notification, because the list is built again from
        // GlobalConfig::netDeviceList when netDeviceListId arrives.
        KnownDisplays::rememberSearch(found);
        vm->notifyDataChanged({searchingId, netDeviceListId});
    });
}

// Returns the translation key of the first rule broken, or nothing when the layout may be saved.
// The order decides the message: an empty name is reported before wrong sides, and those before
// gaps in the grid.
std::optional<QString> UnionEditorViewModel::saveRefusal() const {
    if (name.isEmpty()) return QStringLiteral("inputScName");
    if (!SafePath::isSafeSegment(name) || !SafePath::isSafeSegment(UnionLayoutFile::fileNameOf(name)))
        return QStringLiteral("scNameIllegal");
    if (rows > UnionLayoutFile::maxSide || columns > UnionLayoutFile::maxSide) return QStringLiteral("rowColumnTip");
    // Checked before narrowing: both sides are 1..100 below.
    if (assignments.isEmpty() || rows < UnionLayoutFile::minSide || columns < UnionLayoutFile::minSide)
        return QStringLiteral("completeScInfo");
    UnionDataModel working;
    working.rows = int(rows);
    working.columns = int(columns);
    working.cells = assignments;
    if (!UnionLayoutFile::isComplete(working)) return QStringLiteral("completeScInfo");
    // Names and addresses come from the displays and go into the file as CSV fields, so each is
    // checked before anything is written.
    for (const UnionCell& cell : assignments) {
        if (!SafePath::isSafeCsvField(cell.device.wifiName) || !SafePath::isSafeCsvField(cell.device.ip))
            return QStringLiteral("scDeviceIllegal");
    }
    return std::nullopt;
}

bool UnionEditorViewModel::checkSave() const {
    const std::optional<QString> refusal = saveRefusal();
    if (refusal) ToastUtil::errorToast(*refusal);
    return !refusal;
}

QStringList UnionEditorViewModel::hostNames() const {
    QStringList names;
    for (const UnionCell& cell : assignments) names << cell.device.wifiName;
    return names;
}

QString UnionEditorViewModel::hostChoiceName() const {
    if (hostChoice < 0 || hostChoice >= assignments.size()) return QString();
    return assignments[hostChoice].device.wifiName;
}

// With equal names the first assignment wins; an unknown name leaves the choice as it was.
void UnionEditorViewModel::chooseHost(const QString& hostName) {
    for (qsizetype i = 0; i < assignments.size(); ++i) {
        if (assignments[i].device.wifiName == hostName) {
            hostChoice = int(i);
            notifyDataChanged({hostChoiceId});
            return;
        }
    }
}

UnionDataModel UnionEditorViewModel::layout() const {
    UnionDataModel result;
    result.name = name;
    // An invalid side becomes 0 instead of being cast: 4294967297 could otherwise narrow to 1 and
    // look valid.
    result.rows = UnionLayoutFile::isValidSide(rows) ? int(rows) : 0;
    result.columns = UnionLayoutFile::isValidSide(columns) ? int(columns) : 0;
    result.heightFlag = heightFlag;
    result.cells = assignments;
    if (hostChoice >= 0 && hostChoice < assignments.size()) result.host = assignments[hostChoice].device;
    return result;
}

bool UnionEditorViewModel::save() {
    // Checked again, as the layout may reach this point without checkSave(). A refusal here is
    // silent.
    if (saveRefusal()) return false;
    const UnionLayoutFile::Composed composed = UnionLayoutFile::compose(layout());
    const std::optional<QString> path =
        SafePath::join(GlobalConfig::unionDataPath, UnionLayoutFile::fileNameOf(name));
    FileWriteResult written;
    // Skipped when composing failed or the name gives no path within the union folder; `written`
    // then keeps its initial state.
    if (composed.ok() && path) written = UnionLayoutFile::writeText(composed.text, *path);
    if (!written.ok) {
        qWarning() << "union layout not written:" << written.error;
        ToastUtil::errorToast("saveFail");
        return false;
    }
    // A rename: the former file goes only now, and only when it is another file.
    if (_isEdit && !_formerPath.isEmpty() && QFile::exists(_formerPath) &&
        SafePath::isInside(GlobalConfig::unionDataPath, _formerPath) &&
        QFileInfo(_formerPath).canonicalFilePath() != QFileInfo(written.path).canonicalFilePath()) {
        // With an unchanged name both canonical paths are equal, and deleting would remove the
        // layout just written. A delete that fails is only logged, as the new file is already in
        // place.
        if (!QFile::remove(_formerPath)) qWarning() << "former union layout not deleted:" << _formerPath;
    }
    // Told last, when the files have their final state.
    if (_owner) _owner->afterLayoutSaved(written.path);
    return true;
}
