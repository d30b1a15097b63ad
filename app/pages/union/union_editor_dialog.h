#pragma once
#include <memory>

class QWidget;
class UnionEditorViewModel;
class ViewModelBase;

// The union editor: name, rows, columns and the height flag, the known displays with
// a search, and the grid the displays are put on; "save" asks for the host and
// writes the layout.
namespace UnionEditorDialog {
inline constexpr double width = 600;  // design units
inline constexpr double height = 450;
inline constexpr double hostWidth = 350;
inline constexpr double hostHeight = 150;

// Shows the editor over the window through `owner`.
void show(const std::shared_ptr<UnionEditorViewModel>& editor, ViewModelBase& owner);
// The editor's content (without its dialog box).
QWidget* build(const std::shared_ptr<UnionEditorViewModel>& editor);
// The host choice; closing it in any way closes the editor as well.
void showHostDialog(const std::shared_ptr<UnionEditorViewModel>& editor, QWidget* editorBox);
}  // namespace UnionEditorDialog
