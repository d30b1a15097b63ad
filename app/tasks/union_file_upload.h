#pragma once
#include "model/device_info.h"
#include "model/file_model.h"
#include "tasks/display_step_report.h"
#include "tasks/union_data_model.h"
#include "transcode/transcode_manager.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CommonModel;
class HoloDevice;

// Sending one picked file to every display of a union: the same converted file to
// each, or to each display the tile of the cut that lies under its cell.
namespace UnionFileUpload {
// Files above this are refused (2 GiB; exactly 2 GiB passes).
inline constexpr qint64 maxFileSize = 2147483648LL;

// The file each display is to receive, by display name.
using UploadTable = QHash<QString, FileModel>;

// The key of the toast that refuses a picked file, or nothing when it may go. The
// file's name becomes a play-list field on the displays, so it may hold no "," and
// no line break.
std::optional<QString> refusal(const FileModel& file);
// The text of a cut at `percent` ("<transcoding1>:30%").
QString cutProgressText(int percent);
// The text of a conversion at `percent` ("<transcoding>:30%").
QString transcodeProgressText(int percent);

// A display on the network, by its address and its name; `front` puts it in the
// front layer.
std::shared_ptr<HoloDevice> networkDevice(const DeviceInfo& display, bool front = false);
// The first cell of every display name, in cell order.
QList<UnionCell> firstCellOfEachDisplay(const QList<UnionCell>& cells);

// Every cell's display gets the same file.
UploadTable sameFileForAll(const QList<UnionCell>& cells, const FileModel& file);
// Every cell's display gets the tile of the cut at its cell's row and column; a cell
// without a tile gets nothing. A display that stands in several cells is one display
// and gets the tile of its first cell.
UploadTable tilesByDisplay(const QList<UnionCell>& cells, const TranscodeManager::UnionTiles& tiles);

// One display's part: uploads the file recorded for it as a media file, reporting
// the upload's own percent and its outcome. A display without a file stays at 0 %
// without a result.
void sendFile(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<const UploadTable>& table,
              const std::shared_ptr<HoloDevice>& device, const DisplayStepReport& report);
}  // namespace UnionFileUpload
