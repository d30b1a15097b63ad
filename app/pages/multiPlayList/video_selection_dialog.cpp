/*
 * Lets the user tick library videos and hands the ticked ones to the play-list editor. The ticks
 * live in VideoSelection, not in the check boxes: a box, a click on its row and the accessible
 * press all end in setSelectedListIndex, and the boxes are remade from the state when its ids are
 * raised on the editor's view model. The row pool follows the video list separately, so a changed
 * tick does not rebuild a whole row. "Sure" copies the result into the editor and closes the
 * dialog.
 */
#include "pages/multiPlayList/video_selection_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "pages/multiPlayList/multi_play_list_dialogs.h"
#include "pages/multiPlayList/multi_play_list_view_model.h"
#include "pages/multiPlayList/multi_play_list_widgets.h"
#include "pages/multiPlayList/play_list_editor.h"
#include "pages/multiPlayList/video_selection.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <functional>

namespace {
using S = StringExtension;
namespace W = MultiPlayListWidgets;

// Shared by the select-all cell of the head row and the first cell of each row, so the columns
// after them start at the same place.
constexpr int kTickColumn = 150;
constexpr int kSizeColumn = W::sizeColumn;

// A click anywhere on a row ticks (or unticks) it, like a click on its box.
class RowClick : public QObject {
public:
    // The watched row becomes the filter's parent, so the filter is destroyed with the row and the
    // caller keeps no pointer to it.
    RowClick(QWidget* row, std::function<void()> onClick) : QObject(row), _onClick(std::move(onClick)) {
        row->installEventFilter(this);
        row->setCursor(Qt::PointingHandCursor);
    }

protected:
    // A click is a left press followed by a left release inside the row. It sees events sent to
    // the row itself, including those its children leave unaccepted; a click that the check box
    // handles does not get here, so it toggles once and not twice.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* row = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            // A press of another button also clears the flag, so a left press followed by a right
            // press no longer counts as a click.
            _pressed = press->button() == Qt::LeftButton;
            // Consuming the left press makes the row the receiver of the click; other buttons pass
            // on untouched.
            return _pressed;
        }
        // The second press of a double click arrives as MouseButtonDblClick and leaves _pressed
        // false, so its release is ignored: a double click toggles the row once.
        if (event->type() == QEvent::MouseButtonRelease && _pressed) {
            _pressed = false;
            auto* release = static_cast<QMouseEvent*>(event);
            // The position is in the row's own coordinates. Dragging off the row before letting go
            // cancels the click, though the release is still consumed.
            if (release->button() == Qt::LeftButton && row->rect().contains(release->position().toPoint())) _onClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> _onClick;
    // True from a left press until the next release or the press of another button.
    bool _pressed = false;
};
}  // namespace

namespace MultiPlayListDialogs {
// The owner comes from the editor, so the dialog belongs to the same screen as the list being
// edited. Height is passed before width here too.
void showSelection(const std::shared_ptr<VideoSelection>& selection, const std::shared_ptr<PlayListEditor>& editor) {
    const QSize size = VideoSelectionDialog::designSize();
    DialogUtil::showCustomDialog(new VideoSelectionDialog(selection, editor), size.height(), editor->owner(), size.width());
}
}  // namespace MultiPlayListDialogs

VideoSelectionDialog::VideoSelectionDialog(std::shared_ptr<VideoSelection> selection,
                                           std::shared_ptr<PlayListEditor> editor, QWidget* parent)
    : QWidget(parent), _selection(std::move(selection)), _editor(std::move(editor)) {
    setObjectName("videoSelectionDialog");
    // The ids of the selection are raised on this view model, so each listener in the dialog is
    // attached to it.
    auto vm = _editor->ownerPtr();
    QVBoxLayout* column = W::dialogColumn(this);

    // Only the edit dialog's variant has "back"; a click outside closes both.
    QList<QWidget*> left;
    if (_editor->kind() == PlayListEditor::Kind::edit) {
        left.append(W::headerButton("selectionBack", S::tr("back"), true,
                                  [this] { Navigator::instance().closeDialog(this); }));
    }
    column->addWidget(W::titleBar(left, W::title("selectionTitle", S::tr("addVideo")),
                                  {W::headerButton("selectionSure", S::tr("sure"), true, [this] { sure(); })},
                                  ScreenUtil::w(designSize().width() - 2 * W::dialogMargin)));

    // Head row: the select-all box with its label over the first column.
    QWidget* heads = W::columnHeads("selectionHeads", {{"fileName", "headFileName", 0, Qt::AlignLeft | Qt::AlignVCenter},
                                                        {"size", "headSize", kSizeColumn}});
    auto selectionState = _selection;
    auto* selectAll = new QWidget;
    auto* selectAllRow = new QHBoxLayout(selectAll);
    selectAllRow->setContentsMargins(ScreenUtil::w(2), 0, 0, 0);  // the rows' cell margin: the boxes line up
    selectAllRow->setSpacing(ScreenUtil::w(4));
    // The box is remade whenever allSelectedId is raised. The click uses the value the box was
    // drawn with: drawn unticked, it asks for setAllSelected(true), and the box made afterwards
    // asks for false.
    selectAllRow->addWidget(new ListenWidget(vm, VideoSelection::allSelectedId, [selectionState] {
        const bool all = selectionState->allSelected.value();
        return W::tickBox("selectAllBox", S::tr("selectAll"), all,
                          [selectionState, all] { selectionState->setAllSelected(!all); });
    }));
    selectAllRow->addStretch(1);
    selectAll->setFixedWidth(ScreenUtil::w(kTickColumn));
    // Index 0 puts the box before the columns that columnHeads has already added; the cast relies
    // on that row having a horizontal layout.
    static_cast<QHBoxLayout*>(heads->layout())->insertWidget(0, selectAll);
    column->addWidget(heads);

    // Only the rows in view are made; a new list remakes the rows whose video changed
    // (each row's tick follows the selection by itself).
    RowPool* rows =
        Theme::rowList({.count = [selectionState] { return int(selectionState->videoList.value().size()); },
                        .build = [this](int row) { return buildRow(row); },
                        .key = [selectionState](int row) { return W::videoKey(selectionState->videoList.value().at(row)); }},
                       "selectionRowsScroll");
    // Only a new video list refreshes the pool; ticks have ids of their own.
    ListenWidget::follow(rows, vm, {VideoSelection::videoListId}, [rows] { rows->refresh(); });
    column->addWidget(rows, 1);
}

// Items go over in tick order: ticking the third video and then the first appends them in that
// order. The editor skips a file name it already has, and the returned false is ignored here, so a
// duplicate does not stop the rest. With nothing ticked the dialog just closes.
void VideoSelectionDialog::sure() {
    for (const PlayListItem& item : _selection->selectedItems()) _editor->addPlayListItem(item);
    Navigator::instance().closeDialog(this);
}

// Each row's box listens for itself, so raising selectedListIndexId remakes the boxes of the rows
// that exist at that moment, and a row made later reads the current ticks when it is built.
QWidget* VideoSelectionDialog::tick(int row) {
    auto selection = _selection;
    return new ListenWidget(_editor->ownerPtr(), VideoSelection::selectedListIndexId, [selection, row] {
        QCheckBox* box = W::tickBox(QStringLiteral("selectionTick_%1").arg(row), QString(),
                                    selection->selectedListIndex.value().contains(row),
                                    [selection, row] { selection->setSelectedListIndex(row); });
        box->setAccessibleName(selection->videoList.value().at(row).fileName);  // the box shows no text
        return box;
    });
}

QWidget* VideoSelectionDialog::buildRow(int row) {
    // A copy, so the texts and the accessible name below do not depend on the list staying as it
    // is.
    const PlayListItem item = _selection->videoList.value().at(row);
    QWidget* line = W::tableRow(QStringLiteral("selectionRow_%1").arg(row), row);
    auto* layout = static_cast<QHBoxLayout*>(line->layout());

    auto* first = new QWidget;
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(ScreenUtil::w(8));
    firstRow->addWidget(tick(row));
    // Rows count from 0 and the shown number from 1, so row 0 reads "1".
    firstRow->addWidget(Theme::label(QString::number(row + 1), Theme::Text::hint));
    firstRow->addStretch(1);
    layout->addWidget(W::cell(first, kTickColumn, Qt::AlignLeft | Qt::AlignVCenter));

    auto* name = new QWidget;
    auto* nameRow = new QHBoxLayout(name);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(ScreenUtil::w(6));
    auto* icon = new QLabel;
    // Clicks on the icon fall through to what lies beneath it and so still reach the row's click
    // filter.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setPixmap(Icons::video(ScreenUtil::w(20), Theme::Color::text));
    nameRow->addWidget(icon);
    nameRow->addWidget(W::cellText(QStringLiteral("selectionName_%1").arg(row), item.fileName), 1);
    layout->addWidget(W::cell(name, 0, Qt::AlignVCenter));
    layout->addWidget(W::cell(W::cellText(QStringLiteral("selectionSize_%1").arg(row), item.size, Qt::AlignHCenter),
                              kSizeColumn, Qt::AlignVCenter));
    auto selection = _selection;
    new RowClick(line, [selection, row] { selection->setSelectedListIndex(row); });
    // The whole row ticks, so it reads as an item that is ticked or not, named by its video.
    AccessibleTraits traits;
    traits.role = QAccessible::ListItem;
    traits.name = [name = item.fileName] { return name; };
    // Asked for at each query instead of stored, so it stays right although the row is not rebuilt
    // when its tick changes.
    traits.checked = [selection, row] { return selection->selectedListIndex.value().contains(row); };
    traits.press = [selection, row] { selection->setSelectedListIndex(row); };
    Accessible::describe(line, traits);
    return line;
}
