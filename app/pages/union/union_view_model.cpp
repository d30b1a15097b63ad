#include "pages/union/union_view_model.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "config/global_config.h"
#include "device/device_manager.h"
#include "device/holo_device.h"
#include "mvvm/known_displays.h"
#include "pages/union/device_progress_dialog.h"
#include "pages/union/play_list_delete.h"
#include "pages/union/union_delete_index_dialog.h"
#include "pages/union/union_editor_dialog.h"
#include "pages/union/union_editor_view_model.h"
#include "pages/union/union_menus.h"
#include "tasks/union_layout_file.h"
#include "utils/dialog_util.h"
#include "utils/toast_util.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {
using S = StringExtension;

void toast(const QString& key, bool success = false) {
    ToastUtil::showPcToast(GlobalConfig::rootContext, S::tr(key), success);
}

// A step that shows `startPercent`, sends one confirming command and ends at 100 on
// success or stays where it was on failure.
DeviceProgressRun::Step confirmingStep(
    std::shared_ptr<UnionViewModel> vm, int startPercent,
    std::function<void(UnionModel&, CommonModel::BoolCallback, const DeviceProgressRun::Device&)> send) {
    return [vm, startPercent, send](const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
        report.setProgress(startPercent);
        send(
            vm->model(),
            [report](const ResponseModel<bool>& response) {
                if (response.isSuccess()) report.setProgress(100);
                report.setResult(response.isSuccess());
            },
            device);
    };
}

bool samePath(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath() resolves links and relative parts but is empty for a file that does not
    // exist; without the isEmpty() check two missing files would count as the same.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
}  // namespace

// Nothing called from here may use self(): no shared_ptr owns the object yet, and
// shared_from_this() would throw.
UnionViewModel::UnionViewModel() { _readLocalUnionData(); }

std::shared_ptr<UnionViewModel> UnionViewModel::self() {
    return std::static_pointer_cast<UnionViewModel>(shared_from_this());
}

void UnionViewModel::_readLocalUnionData() {
    // No result leaves the list as it was, while an empty list replaces it.
    if (std::optional<QList<UnionDataModel>> list = UnionLayoutFile::readFolder(GlobalConfig::unionDataPath)) {
        _setUnionDataList(*list);
    }
}

void UnionViewModel::_setUnionDataList(const QList<UnionDataModel>& list) {
    unionDataList = list;
    notifyDataChanged({unionDataListId});
}

void UnionViewModel::setUnionPageType(UnionPageType type) {
    unionPageType = type;
    notifyDataChanged({unionPageTypeId});
}

bool UnionViewModel::setCurrentUnionDataModel(const UnionDataModel& layout) {
    // A layout without a host is refused before anything changes, so the open layout and its
    // master stay as they were.
    if (!layout.host) return false;
    currentUnionDataModel = layout;
    masterDevice = layout.host;
    // A reply for a layout opened before this one must not set this one's run state.
    const quint64 opening = ++_openings;
    auto vm = self();
    model().readConfig(
        [vm, opening](const ResponseModel<DeviceConfigModel>& response) {
            // Opening A takes 1 and opening B takes 2; A's late reply still carries 1 and is
            // dropped, its error toast included.
            if (opening != vm->_openings) return;
            if (response.isSuccess() && response.data) vm->setMasterDeviceConfig(*response.data);
            else toast("configReadFail");
        },
        DeviceProgressRun::networkDevice(*layout.host));
    return true;
}

void UnionViewModel::setMasterDeviceConfig(const DeviceConfigModel& config) { setDeviceRun(config.runStatus == 1); }

// The new state is set before the display has answered; if it refuses, the state from before the
// call comes back with a toast. Without shouldSend, or with no master display, only the flag
// changes and nothing is sent.
void UnionViewModel::setDeviceRun(bool value, bool shouldSend) {
    const bool old = deviceRunning.value();
    deviceRunning = value;
    if (shouldSend && masterDevice) {
        auto vm = self();
        model().deviceRun(
            value,
            [vm, old](const ResponseModel<bool>& response) {
                if (response.isSuccess()) return;
                vm->setDeviceRun(old);
                toast("startDeviceFail");
            },
            DeviceProgressRun::networkDevice(*masterDevice));
    }
    notifyDataChanged({deviceRunStatusId});
}

void UnionViewModel::deleteUnionData(const UnionDataModel& layout) {
    const QString path = layout.path;
    auto vm = self();
    DialogUtil::showDialog(
        S::tr("deleteFileTip1") + QStringLiteral(" ") + layout.name + QStringLiteral(" ?"), deleteDialogHeight,
        [vm, path] {
            vm->back();
            // Only files of the UnionData folder are ever removed.
            if (!path.isEmpty() && SafePath::isInside(GlobalConfig::unionDataPath, path) && QFile::exists(path)) {
                if (!QFile::remove(path)) qWarning() << "union layout not deleted:" << path;
            }
            // Read again even when nothing was removed, so the list follows the folder and not the
            // attempted deletion.
            vm->_readLocalUnionData();
        },
        S::tr("delete"), *this, deleteDialogWidth);
}

void UnionViewModel::showCellPage(const DeviceInfo& device, UnionPageType type) {
    // Set before the page type changes, because the embedded page takes its display from
    // cellDevice when it is created.
    cellDevice = DeviceProgressRun::networkDevice(device);
    setUnionPageType(type);
}

void UnionViewModel::showGuide() {
    clearAllEntries();
    setUnionPageType(UnionPageType::guide);
}

std::optional<UnionMenuEntry>& UnionViewModel::menuEntry(UnionMenu menu) {
    switch (menu) {
    case UnionMenu::upload: return uploadMenuEntry;
    case UnionMenu::background: return backgroundMenuEntry;
    case UnionMenu::screenCorrect: return screenCorrectMenuEntry;
    case UnionMenu::mask: break;
    }
    return maskMenuEntry;
}

void UnionViewModel::showMenu(UnionMenu menu, double buttonX, double buttonY, double buttonWidth) {
    // Read before clearing, or the button of an open menu could not close it. With the mask menu
    // open, upload replaces it; a second press on upload finds its own entry and only closes.
    const bool wasOpen = menuEntry(menu).has_value();
    clearAllEntries();
    if (wasOpen) return;
    const UnionMenuEntry entry{menu, buttonX, buttonY, buttonWidth};
    menuEntry(menu) = entry;
    menuEntries.append(entry);
    notifyDataChanged({menuEntriesId});
}

void UnionViewModel::showUploadVideoMenu(double x, double y, double width) { showMenu(UnionMenu::upload, x, y, width); }
void UnionViewModel::showSetBackgroundMenu(double x, double y, double width) {
    showMenu(UnionMenu::background, x, y, width);
}
void UnionViewModel::showScreenCorrectMenu(double x, double y, double width) {
    showMenu(UnionMenu::screenCorrect, x, y, width);
}
void UnionViewModel::showSetMaskMenu(double x, double y, double width) { showMenu(UnionMenu::mask, x, y, width); }

void UnionViewModel::runMenuItem(UnionMenu menu, int index) {
    // Comes before the checks, so a bad index or an item without an action still closes the menu.
    clearAllEntries();
    const QList<UnionMenuItem>& items = UnionMenus::items(menu);
    if (index < 0 || index >= items.size() || !items[index].action) return;
    items[index].action(*this);
}

void UnionViewModel::clearAllEntries() {
    // The list stands for the four fields too: showMenu() fills a field and the list together, so
    // an empty list means there is nothing to reset. Returning here also spares the listeners a
    // notification on each page rebuild.
    if (menuEntries.isEmpty()) return;
    menuEntries.clear();
    uploadMenuEntry.reset();
    backgroundMenuEntry.reset();
    screenCorrectMenuEntry.reset();
    maskMenuEntry.reset();
    notifyDataChanged({menuEntriesId});
}

void UnionViewModel::destroy() { clearAllEntries(); }

void UnionViewModel::_setIsUpdatingIp(bool value) {
    isUpdatingIp = value;
    notifyDataChanged({isUpdatingIpId});
}

void UnionViewModel::updateDeviceIp() {
    // The flag stays up until _applyFoundAddresses() has run, and both its exits lower it; an exit
    // that did not would block later updates.
    if (isUpdatingIp.value()) return;
    clearAllEntries();
    _setIsUpdatingIp(true);
    auto vm = self();
    model().searchNetDevice([vm](const QList<DeviceInfo>& found) { vm->_applyFoundAddresses(found); });
}

void UnionViewModel::_applyFoundAddresses(const QList<DeviceInfo>& found) {
    const UnionDataModel& layout = currentUnionDataModel.value();
    // The layout's names that answered, at their own address or elsewhere. A display
    // moves only to an address the program trusts for its name, as a known display does.
    bool anyAtItsAddress = false;
    QList<DeviceInfo> moves;
    auto consider = [&](const DeviceInfo& kept) {
        for (const DeviceInfo& d : found) {
            if (d.wifiName != kept.wifiName) continue;
            if (d.ip == kept.ip) anyAtItsAddress = true;
            else if (!KnownDisplays::storedAddress(d.wifiName, moves)) moves.append(d);
            return;
        }
    };
    if (layout.host) consider(*layout.host);
    for (const UnionCell& cell : layout.cells) consider(cell.device);
    auto vm = self();
    KnownDisplays::trustedOf(moves, [vm, path = layout.path, anyAtItsAddress](const QList<DeviceInfo>& trusted) {
        vm->_moveAddresses(path, trusted, anyAtItsAddress);
    });
}

void UnionViewModel::_moveAddresses(const QString& layoutPath, const QList<DeviceInfo>& trusted, bool anyAtItsAddress) {
    UnionDataModel& layout = currentUnionDataModel.value();
    if (layout.path != layoutPath) {
        qWarning() << "another union layout opened during the address update; nothing rewritten";
        _setIsUpdatingIp(false);
        return;
    }
    auto addressOf = [&trusted](const QString& name) { return KnownDisplays::storedAddress(name, trusted); };
    bool anyFound = anyAtItsAddress;
    if (layout.host) {
        if (std::optional<QString> ip = addressOf(layout.host->wifiName)) {
            layout.host->ip = *ip;
            anyFound = true;
        }
    }
    for (UnionCell& cell : layout.cells) {
        if (std::optional<QString> ip = addressOf(cell.device.wifiName)) {
            cell.device.ip = *ip;
            anyFound = true;
        }
    }
    if (layout.host) masterDevice = layout.host;
    // The editor's list offers the addresses found last: the ones this search moved
    // to. Only names it already holds; the known-displays file stays as it is.
    for (DeviceInfo& offered : GlobalConfig::netDeviceList) {
        if (std::optional<QString> ip = addressOf(offered.wifiName)) offered.ip = *ip;
    }
    // What shows the layout (the grid's taps) goes to the new addresses at once.
    notifyDataChanged({currentUnionDataModelId});
    if (!anyFound) {
        toast("noDeviceFound");
        _setIsUpdatingIp(false);
        return;
    }
    const UnionLayoutFile::Composed composed = UnionLayoutFile::compose(layout);
    // Connections are made again, at the new addresses, by the next operations.
    DeviceManager::instance().releaseAllDevice();
    FileWriteResult written;
    if (composed.ok() && SafePath::isInside(GlobalConfig::unionDataPath, layout.path)) {
        written = UnionLayoutFile::writeText(composed.text, layout.path);
    }
    if (written.ok) {
        _readLocalUnionData();
        toast("updateSuccess", true);
    } else {
        qWarning() << "union layout not rewritten:" << layout.path << written.error;
        toast("saveFail");
    }
    _setIsUpdatingIp(false);
}

void UnionViewModel::addOrEditUnionData(bool isEdit) {
    clearAllEntries();
    auto editor = std::make_shared<UnionEditorViewModel>(self(), isEdit);
    UnionEditorDialog::show(editor, *this);
}

void UnionViewModel::afterLayoutSaved(const QString& path) {
    _readLocalUnionData();
    for (const UnionDataModel& layout : unionDataList.value()) {
        if (samePath(layout.path, path)) {
            currentUnionDataModel = layout;
            masterDevice = layout.host;
            break;
        }
    }
    notifyDataChanged({currentUnionDataModelId});
}

std::shared_ptr<DeviceProgressRun> UnionViewModel::showDeviceProgressDialog(DeviceProgressRun::Options options) {
    auto run = DeviceProgressRun::create(currentUnionDataModel.value().cells, std::move(options));
    run->start();
    // Reports written while starting show in the dialog's first frame.
    DeviceProgressDialog::show(run);
    return run;
}

void UnionViewModel::deleteVideo() {
    clearAllEntries();
    UnionDeleteIndexDialog::show(self());
}

std::shared_ptr<DeviceProgressRun> UnionViewModel::deleteVideoAt(const QString& typedIndex) {
    // The play-list form of the command carries the index in its low byte.
    const std::optional<int> index = UnionLayoutFile::parseInteger(typedIndex);
    if (!index || *index < 0 || *index > 255) {
        toast("illegalParm");
        return nullptr;
    }
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("deleteVideo");
    options.retryPercent = deleteRetryPercent;
    // Each try reads the list first: a retry deletes only while the item the first
    // try aimed at is still at that place, so a lost reply never costs a second video.
    options.step = [vm = self(), pending = PlayListDelete::newPending(), at = *index](
                       const DeviceProgressRun::Device& device, const DeviceProgressRun::Report& report) {
        report.setProgress(deleteRetryPercent);
        PlayListDelete::run(std::shared_ptr<CommonModel>(vm, &vm->model()), device, pending,
                            PlayListDelete::atIndex(at), report.stepReport());
    };
    return showDeviceProgressDialog(std::move(options));
}

void UnionViewModel::clearAllVideo() {
    clearAllEntries();
    auto vm = self();
    // The command empties each display's whole video library, not only its play list.
    DialogUtil::showDialog(
        S::tr("clearVideosSure2"), clearDialogHeight,
        [vm] {
            vm->back();
            vm->clearAllDeviceVideo();
        },
        S::tr("clearVideos"), *this, clearDialogWidth);
}

std::shared_ptr<DeviceProgressRun> UnionViewModel::clearAllDeviceVideo() {
    DeviceProgressRun::Options options;
    options.titleKey = QStringLiteral("clearVideos");
    options.retryPercent = deleteRetryPercent;
    options.step = confirmingStep(
        self(), deleteRetryPercent,
        [](UnionModel& model, CommonModel::BoolCallback done, const DeviceProgressRun::Device& device) {
            model.clearAllVideo(std::move(done), device);
        });
    return showDeviceProgressDialog(std::move(options));
}

void UnionViewModel::setPureWhiteBg(bool on) {
    // A display used by several cells gets the command once. The replies are not used, and each
    // display is sent its command without waiting for the one before.
    for (const UnionCell& cell : DeviceProgressRun::firstCellOfEachDisplay(currentUnionDataModel.value().cells)) {
        model().setPureWhiteBg(on, [](const ResponseModel<bool>&) {}, DeviceProgressRun::plainDevice(cell));
    }
}
