#pragma once
#include "model/file_model.h"
#include "model/play_list_item.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class HoloDevice;

// Brings picked files onto a display (MediaUpload: each file is tested, media files
// are converted by ffmpeg and uploaded, display programs and updates go up as they
// are, strictly one after another) behind one busy overlay that stays up from the
// first file to the last and shows the conversion's and the upload's percent.
// Its "cancel" (or Escape) stops the run: the running ffmpeg ends and its output
// is removed, or the running upload closes its link; no later file is taken, and
// the run ends with the one toast "cancelled" in place of a failure.
class MediaUploadFlow {
public:
    struct Options {
        std::shared_ptr<HoloDevice> device;
        // The names already on the display; a file landing on one of them is refused.
        std::function<QList<PlayListItem>()> referenceList;
        // After the last file, once the busy overlay is hidden.
        std::function<void()> afterLast;
    };

    // Opens the file dialog; nothing happens when it is cancelled.
    static void addFiles(Options options);
};
