/*
 * Builds the edit or add dialog on top of one PlayListEditor. Buttons and row icons call the
 * editor, which raises ids on the view model; the ListenWidgets made here listen for those ids and
 * build their part again from the editor's current state. Apart from the dialog's size, the two
 * kinds differ in the title, in the save button and in the name field, which only the add dialog
 * has. Callbacks that act on the list hold the editor by shared pointer and do not go through the
 * dialog.
 */
#include "pages/multiPlayList/play_list_editor_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "pages/multiPlayList/multi_play_list_dialogs.h"
#include "pages/multiPlayList/multi_play_list_view_model.h"
#include "pages/multiPlayList/multi_play_list_widgets.h"
#include "pages/multiPlayList/play_list_editor.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <limits>

namespace {
using S = StringExtension;
namespace W = MultiPlayListWidgets;

constexpr int kSizeColumn = W::sizeColumn;
constexpr int kCountColumn = W::countColumn;
// Enters only the sum for the name column; the operate head and cells are given 0 as their width
// instead.
constexpr int kOperateColumn = 100;
}  // namespace

namespace MultiPlayListDialogs {
void showEditor(const std::shared_ptr<PlayListEditor>& editor) {
    const bool add = editor->kind() == PlayListEditor::Kind::add;
    auto* dialog = new PlayListEditorDialog(editor);
    const QSize size = PlayListEditorDialog::designSize(add);
    // The height goes in before the width: the add box is passed as 500, then 600.
    DialogUtil::showCustomDialog(dialog, size.height(), editor->owner(), size.width());
}
}  // namespace MultiPlayListDialogs

PlayListEditorDialog::PlayListEditorDialog(std::shared_ptr<PlayListEditor> editor, QWidget* parent)
    : QWidget(parent), _editor(std::move(editor)) {
    const bool add = _editor->kind() == PlayListEditor::Kind::add;
    setObjectName(add ? "addPlayListDialog" : "editPlayListDialog");
    // The file name gets what the other columns and both margins leave, in design units. The add
    // box is 600 wide and the edit box 650, so names have 50 units less in the add dialog. It must
    // be set before the heads and rows below, which read it.
    _nameWidth = designSize(add).width() - 2 * W::dialogMargin - kSizeColumn - kCountColumn - kOperateColumn;

    QVBoxLayout* column = W::dialogColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(W::columnHeads("editorHeads", {{"fileName", "headFileName", _nameWidth, Qt::AlignLeft | Qt::AlignVCenter},
                                                     {"size", "headSize", kSizeColumn},
                                                     {"count", "headCount", kCountColumn},
                                                     {"operate", "headOperate", 0}}));
    auto vm = _editor->ownerPtr();
    // Each redraw reads the list's size again and builds its rows anew. This keeps the row numbers
    // held by the buttons in step with the list after a move or a delete.
    auto* rows = new ListenWidget(vm, _editor->rowsId(), [this] {
        return W::rowList(int(_editor->playList.value().size()), [this](int row) { return buildRow(row, _nameWidth); });
    });
    rows->setObjectName("editorRows");
    column->addWidget(Theme::scrollArea(rows, Qt::Vertical, "editorRowsScroll"), 1);
    if (add) column->addWidget(buildNameField());

    // A successful upload closes this dialog, wherever it is in the stack.
    QPointer<QWidget> self(this);
    // The editor may outlive the dialog, because a running callback can still hold it. The
    // QPointer turns null once the widget is destroyed, so a late upload result then does nothing,
    // where a plain this would dangle.
    _editor->onSaved = [self] {
        if (self) Navigator::instance().closeDialog(self);
    };
}

void PlayListEditorDialog::close() { Navigator::instance().closeDialog(this); }

// Back needs the dialog itself and captures this; the other buttons capture a copy of the editor's
// shared pointer.
QWidget* PlayListEditorDialog::buildHeader() {
    auto editor = _editor;
    const bool add = editor->kind() == PlayListEditor::Kind::add;
    QWidget* back = W::headerButton("editorBack", S::tr("back"), true, [this] { close(); });
    QWidget* save = nullptr;
    // The add dialog's save does not follow enableSaveButton, so a fixed button is enough and no
    // listener is needed.
    if (add) {
        save = W::headerButton("editorSave", S::tr("save"), true, [editor] { editor->saveChanges(); });
    } else {
        // Grey until the rows change, and pressable in both states.
        save = new ListenWidget(editor->ownerPtr(), PlayListEditor::enableSaveButtonId, [editor] {
            return W::headerButton("editorSave", S::tr("save"), editor->enableSaveButton.value(),
                                 [editor] { editor->saveChanges(); });
        });
    }
    QWidget* clear = W::headerButton("editorClear", S::tr("clearVideos"), true, [editor] { editor->pressClear(); });
    QWidget* addVideo = W::headerButton("editorAddVideo", S::tr("addVideo"), true, [editor] { editor->addVideo(); });
    // An add editor's list name is empty by default, so that dialog shows a translated title; the
    // edit dialog shows the name exactly as listed.
    QWidget* title = W::title("editorTitle", add ? S::tr("addPlayList") : editor->listName());
    // The bar takes a width already scaled by ScreenUtil, while the column widths are handed over
    // in design units.
    return W::titleBar({back, save}, title, {clear, addVideo}, ScreenUtil::w(designSize(add).width() - 2 * W::dialogMargin));
}

// The row must be a valid index of the current list, since at() does not accept others. The item
// is copied for drawing, but the buttons keep only the row number, so the editor acts on whatever
// stands at that index when one is pressed.
QWidget* PlayListEditorDialog::buildRow(int row, int nameWidth) {
    auto editor = _editor;
    const PlayListItem item = editor->playList.value().at(row);
    QWidget* line = W::tableRow(QStringLiteral("editorRow_%1").arg(row), row);
    // The cast is unchecked, so tableRow has to return a widget whose layout really is a
    // QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(line->layout());

    QWidget* first = W::numbered(row, W::cellText(QStringLiteral("editorName_%1").arg(row), item.fileName));
    layout->addWidget(W::cell(first, nameWidth, Qt::AlignVCenter));
    layout->addWidget(W::cell(W::cellText(QStringLiteral("editorSize_%1").arg(row), item.size, Qt::AlignHCenter),
                              kSizeColumn, Qt::AlignVCenter));
    // The first callback asks for a decrease (false), the second for an increase (true).
    layout->addWidget(W::cell(W::countCell("editor", row, item.playTimes, [editor, row] { editor->modifyPlayTimes(row, false); },
                                           [editor, row] { editor->modifyPlayTimes(row, true); }),
                              kCountColumn));
    // The order is up, down, delete. All three callbacks have the same shape, so swapping two
    // would still compile.
    layout->addWidget(W::cell(W::orderCell("editor", row, [editor, row] { editor->moveUpPlayItem(row); },
                                           [editor, row] { editor->moveDownPlayItem(row); },
                                           [editor, row] { editor->deleteVideo(row); }),
                              0));
    return line;
}

// Text flows one way, from the field into the editor's name. The field is filled from that name
// once, here, so a later change of the name elsewhere would not show in it.
QWidget* PlayListEditorDialog::buildNameField() {
    auto* bar = new QWidget;
    bar->setObjectName("playListNameBar");
    bar->setFixedHeight(ScreenUtil::w(50));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(8), 0);
    row->setSpacing(ScreenUtil::w(12));
    row->addWidget(Theme::sectionLabel(S::tr("playListName"), "playListNameLabel"));
    QLineEdit* field = Theme::textField("playListNameField", _editor->name);
    field->setPlaceholderText(S::tr("plzInputPlayListName"));
    // A copy of the field's own palette is changed, so its other colours stay as they were.
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::Color::mutedText);
    field->setPalette(palette);
    field->setAlignment(Qt::AlignCenter);
    // Lifts QLineEdit's default limit of 32767 characters, so the field itself does not cut a name
    // short.
    field->setMaxLength(std::numeric_limits<int>::max());
    auto editor = _editor;
    // With the field as context the connection ends with it, and the captured pointer keeps the
    // editor alive until then. Unlike textEdited, textChanged also reports text set by code.
    QObject::connect(field, &QLineEdit::textChanged, field, [editor](const QString& text) { editor->name = text; });
    row->addWidget(field, 1);
    return bar;
}
