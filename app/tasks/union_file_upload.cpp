/*
 * Tests a picked file, builds the table of which display gets which file, and sends one display
 * its entry. Tables are keyed by the display's wifiName, so a display standing in several cells
 * has one entry. sendFile() only reads the finished table, so one table can serve all displays of
 * a union.
 */
#include "tasks/union_file_upload.h"

#include "common/translation/string_extension.h"
#include "common/utils/safe_path.h"
#include "device/holo_device.h"
#include "mvvm/common_model.h"
#include "utils/zyr_file_util.h"

#include <QSet>

namespace UnionFileUpload {

std::optional<QString> refusal(const FileModel& file) {
    // The first failed test decides the key, so a file that is both unsupported and too large
    // gives "notSupportFile".
    if (!ZyrFileUtil::isSupportFile(file)) return QStringLiteral("notSupportFile");
    if (file.size > maxFileSize) return QStringLiteral("fileNotThan2G");
    if (!SafePath::isSafeCsvField(file.name)) return QStringLiteral("fileNameIllegal");
    return std::nullopt;
}

QString cutProgressText(int percent) {
    return StringExtension::tr(QStringLiteral("transcoding1")) + QLatin1Char(':') + QString::number(percent) +
           QLatin1Char('%');
}

QString transcodeProgressText(int percent) {
    return StringExtension::tr(QStringLiteral("transcoding")) + QLatin1Char(':') + QString::number(percent) +
           QLatin1Char('%');
}

std::shared_ptr<HoloDevice> networkDevice(const DeviceInfo& display, bool front) {
    return std::make_shared<HoloDevice>(display.ip, true, display.wifiName, front);
}

QList<UnionCell> firstCellOfEachDisplay(const QList<UnionCell>& cells) {
    QList<UnionCell> first;
    QSet<QString> seen;
    for (const UnionCell& cell : cells) {
        // Cells of displays A, B, A give the first A and B; the later A is dropped.
        if (seen.contains(cell.device.wifiName)) continue;
        seen.insert(cell.device.wifiName);
        first.append(cell);
    }
    return first;
}

UploadTable sameFileForAll(const QList<UnionCell>& cells, const FileModel& file) {
    UploadTable table;
    // A display met again overwrites its entry with the same file.
    for (const UnionCell& cell : cells) table.insert(cell.device.wifiName, file);
    return table;
}

UploadTable tilesByDisplay(const QList<UnionCell>& cells, const TranscodeManager::UnionTiles& tiles) {
    UploadTable table;
    for (const UnionCell& cell : cells) {
        // Only a display that already has a tile is skipped, so the first of its cells with a tile
        // decides.
        if (table.contains(cell.device.wifiName)) continue;
        const auto tile = tiles.constFind({cell.position.row, cell.position.column});
        if (tile != tiles.cend()) table.insert(cell.device.wifiName, *tile);
    }
    return table;
}

void sendFile(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<const UploadTable>& table,
              const std::shared_ptr<HoloDevice>& device, const DisplayStepReport& report) {
    if (!model || !table || !device) return;
    // device->name must equal the wifiName used as key; without an entry the function returns and
    // reports no result.
    const auto file = table->constFind(device->name);
    if (file == table->cend()) return;
    // The callbacks hold their own copy of report, because the upload may end after this function
    // has returned.
    model->sendFile(
        *file, CommonModel::mediaFile, device, [report](int percent, int) { report.progress(percent); },
        [report](bool ok, int) { report.result(ok); }, report.cancel);
}

}  // namespace UnionFileUpload
