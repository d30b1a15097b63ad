#pragma once
#include "model/file_model.h"
#include "model/play_list_item.h"
#include "pages/union/play_list_delete.h"
#include "tasks/display_step_report.h"

#include <QList>
#include <QString>
#include <memory>

class CommonModel;
class HoloDevice;

// The screen-correction picture on every display of a union. Putting it up ("ucp")
// uploads the converted picture to a display, sets its play count in the display's
// current play list to 0, uploads that list again and plays the picture; taking it
// down ("dcp") deletes it from the current play list. Each display is its own chain
// of replies reporting to its row; a failure ends that display's chain and nothing
// is rolled back.
namespace ScreenCorrection {
inline const QString pictureName = QStringLiteral("CorrectScreen.jpg");
// The converted picture's name, as the displays list it (compared exactly).
inline const QString videoName = QStringLiteral("CorrectScreen.mp4");
// The display needs a moment before the uploaded video shows in its list.
inline constexpr int pauseAfterUploadMs = 2000;
inline const QString playTimes = QStringLiteral("0");

// GlobalConfig::screenCorrectPath + "/CorrectScreen.jpg".
QString picturePath();
// The first item named videoName; -1 when there is none.
int indexOfPicture(const QList<PlayListItem>& list);
// Row percents while the video (0 to 50) and the play list (90 to 95) go up.
int videoUploadProgress(int percent);
int playListUploadProgress(int percent);

using Model = std::shared_ptr<CommonModel>;

// Puts `video` (the converted picture) on one display.
void putUp(const Model& model, const FileModel& video, const std::shared_ptr<HoloDevice>& device,
           const DisplayStepReport& report);
// Deletes the picture from one display's current play list. A retry (with the run's
// `pending`) whose first delete went through, its reply lost, deletes nothing more.
void takeDown(const Model& model, const std::shared_ptr<HoloDevice>& device, const PlayListDelete::Pending& pending,
              const DisplayStepReport& report);
}  // namespace ScreenCorrection
