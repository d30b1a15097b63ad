#pragma once
#include <memory>

class PlayListEditor;
class VideoLibrary;
class VideoSelection;

// The dialogs of the named play lists screen, each drawn from its opening's state.
namespace MultiPlayListDialogs {
// The edit dialog or the add dialog, by the editor's kind.
void showEditor(const std::shared_ptr<PlayListEditor>& editor);
// The library videos to tick; "sure" appends them to `editor`.
void showSelection(const std::shared_ptr<VideoSelection>& selection, const std::shared_ptr<PlayListEditor>& editor);
void showLibrary(const std::shared_ptr<VideoLibrary>& library);
}  // namespace MultiPlayListDialogs
