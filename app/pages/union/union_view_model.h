#pragma once
#include "common/mvvm/base_view_model.h"
#include "common/mvvm/rx.h"
#include "model/device_config_model.h"
#include "model/device_info.h"
#include "pages/union/device_progress_run.h"
#include "pages/union/union_model.h"
#include "pages/union/union_page_type.h"
#include "tasks/union_data_model.h"
#include "tasks/union_file_upload.h"
#include "tasks/wall_job.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class HoloDevice;

// The drop-down menus of the union screen's main view.
enum class UnionMenu { upload, background, screenCorrect, mask };

// An open menu and the button it hangs under (window coordinates, logical pixels).
struct UnionMenuEntry {
    UnionMenu menu = UnionMenu::upload;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;

    bool operator==(const UnionMenuEntry&) const = default;
};

// The union screen: the stored layouts, the open one and its host display, the
// host's run state, the address update, the display whose own page is shown, and the
// open menus. Work it starts (a read, a search, a write) keeps it alive and still
// reports into it after the page has gone.
class UnionViewModel : public CommonViewModel<UnionModel> {
public:
    static inline const QString unionPageTypeId = QStringLiteral("UnionPageType");
    static inline const QString currentUnionDataModelId = QStringLiteral("UpdateCurrentUnionDataModel");
    static inline const QString deviceRunStatusId = QStringLiteral("DeviceRunStatus");
    static inline const QString isUpdatingIpId = QStringLiteral("IsUpdatingIp");
    static inline const QString unionDataListId = QStringLiteral("UnionDataList");
    static inline const QString menuEntriesId = QStringLiteral("UnionMenuEntries");

    // Design units of the delete confirmation.
    static constexpr double deleteDialogWidth = 280;
    static constexpr double deleteDialogHeight = 180;
    // Design units of the question before clearing every display.
    static constexpr double clearDialogWidth = 320;
    static constexpr double clearDialogHeight = 200;
    // What a retry of delete and clear shows before it sends again.
    static constexpr int deleteRetryPercent = 30;

    Rx<UnionPageType> unionPageType = RxT::listen(UnionPageType::add);
    Rx<UnionDataModel> currentUnionDataModel = RxT::listen(UnionDataModel{});
    // The open layout's host; unset until a layout is opened.
    std::optional<DeviceInfo> masterDevice;
    Rx<bool> deviceRunning = BoolExtension::listen(false);
    Rx<bool> isUpdatingIp = BoolExtension::listen(false);
    // The display whose parameter or play-list page is shown.
    std::shared_ptr<HoloDevice> cellDevice;
    Rx<QList<UnionDataModel>> unionDataList = RxT::listen(QList<UnionDataModel>{});

    // The open menus, oldest first, and the slot of each menu (set while it is open).
    QList<UnionMenuEntry> menuEntries;
    std::optional<UnionMenuEntry> uploadMenuEntry;
    std::optional<UnionMenuEntry> backgroundMenuEntry;
    std::optional<UnionMenuEntry> screenCorrectMenuEntry;
    std::optional<UnionMenuEntry> maskMenuEntry;

    // Reads the stored layouts.
    UnionViewModel();

    // Reads every layout file of the UnionData folder; a missing folder changes nothing.
    void _readLocalUnionData();
    void setUnionPageType(UnionPageType type);

    // Opens `layout` and reads its host's run state. False (and nothing changes) for a
    // layout without a host; the caller then stays on the list.
    bool setCurrentUnionDataModel(const UnionDataModel& layout);
    void setMasterDeviceConfig(const DeviceConfigModel& config);
    // Sets the run switch; with shouldSend also starts or stops the host display and
    // puts the switch back when it refuses.
    void setDeviceRun(bool value, bool shouldSend = false);
    // Asks, then deletes the layout's file and reads the list again.
    void deleteUnionData(const UnionDataModel& layout);
    // Shows the parameter or play-list page of the display at one cell.
    void showCellPage(const DeviceInfo& device, UnionPageType type);
    void showGuide();

    // Opens `menu` under its button, or closes it when it is open; one menu at a time.
    void showMenu(UnionMenu menu, double buttonX, double buttonY, double buttonWidth);
    void showUploadVideoMenu(double buttonX, double buttonY, double buttonWidth);
    void showSetBackgroundMenu(double buttonX, double buttonY, double buttonWidth);
    void showScreenCorrectMenu(double buttonX, double buttonY, double buttonWidth);
    void showSetMaskMenu(double buttonX, double buttonY, double buttonWidth);
    // The slot of `menu`.
    std::optional<UnionMenuEntry>& menuEntry(UnionMenu menu);
    // Closes every open menu, then runs the `index`th entry of `menu`.
    void runMenuItem(UnionMenu menu, int index);
    // Closes every open menu.
    void clearAllEntries();
    void destroy() override;

    // Starts `options.step` on every display of the open layout and shows the
    // per-display progress dialog over its cells; answers the run.
    std::shared_ptr<DeviceProgressRun> showDeviceProgressDialog(DeviceProgressRun::Options options);
    // Asks for a play-list index, then deletes that item on every display.
    void deleteVideo();
    // The index as typed: a decimal 0 to 255 runs the delete on every display; any
    // other text gives "illegalParm" and answers nothing.
    std::shared_ptr<DeviceProgressRun> deleteVideoAt(const QString& typedIndex);
    // Asks, then deletes every video stored on every display.
    void clearAllVideo();
    std::shared_ptr<DeviceProgressRun> clearAllDeviceVideo();
    // Pure white background on or off for every display; the answers are not shown.
    void setPureWhiteBg(bool on);

    // The upload menu: one picked file converted once for the host and sent to every
    // display, or cut into a tile per display and each display sent its own tile.
    void _uploadVideo();
    void _cutAddVideo();
    // After either conversion: the overlay goes, then its message or the upload dialog.
    void _afterConversion(const WallJob::Conversion& conversion);
    // The dialog's run sending each display the file `table` holds for it.
    std::shared_ptr<DeviceProgressRun> uploadToEachDisplay(const UnionFileUpload::UploadTable& table);
    // The screen-correction menu's "ucp" and "dcp": the correction picture put up on,
    // and taken down from, every display's current play list.
    void uploadCorrectPicture();
    std::shared_ptr<DeviceProgressRun> deleteCorrectPicture();

    // Searches the network and gives the open layout's displays their new addresses,
    // rewriting the layout's file. One update at a time.
    void updateDeviceIp();
    void _setIsUpdatingIp(bool value);

    // The editor for a new layout, or with isEdit for the open one.
    void addOrEditUnionData(bool isEdit = false);
    // Called by the editor once a layout was written to `path`: reads the list again
    // and opens the layout of that file.
    void afterLayoutSaved(const QString& path);

private:
    std::shared_ptr<UnionViewModel> self();
    void _setUnionDataList(const QList<UnionDataModel>& list);
    // Applies one search's result to the open layout.
    void _applyFoundAddresses(const QList<DeviceInfo>& found);
    void _moveAddresses(const QString& layoutPath, const QList<DeviceInfo>& trusted, bool anyAtItsAddress);

    quint64 _openings = 0;  // layouts opened so far
};
