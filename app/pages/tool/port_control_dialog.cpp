/*
 * Builds the dialog's widgets once and then keeps them in step with the view model. Buttons and
 * drop-downs call the view model; it changes its public fields and notifies an id, and the
 * ListenWidgets registered for that id build their part again from those fields. The item
 * drop-down is the exception: follow updates it in place. The callbacks hold the view model by
 * shared pointer, and the destructor tells it that the dialog is gone. The local video view is
 * kept in a holder so that a redraw can show the same one again.
 */
#include "pages/tool/port_control_dialog.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "model/play_gap_table.h"
#include "pages/tool/port_control_view_model.h"
#include "utils/dialog_util.h"
#include "utils/screen_util.h"
#include "widget/video/video_play.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using Control = std::shared_ptr<PortControlViewModel>;
using VM = PortControlViewModel;
namespace C = Theme::Color;

constexpr Theme::TextStyle kLabel{16, false, C::dialogText};
constexpr Theme::TextStyle kCell{15, false, C::text};
constexpr Theme::TextStyle kCurrentCell{15, true, C::accent};
constexpr double kButtonHeight = 30;  // the left column's buttons and drop-downs
constexpr double kPortPickerHeight = 36;
constexpr double kRowHeight = 40;
// Widths of the list's columns: file name, size, operate.
constexpr int kNameStretch = 3;
// The three stretches add up to 7 parts: of 350 free pixels the name gets 150 and the other two
// columns 100 each. The header and the rows must use the same numbers, margins and spacing, or the
// headings no longer stand over their cells.
constexpr int kSizeStretch = 2;
constexpr int kOperateStretch = 2;

QString withColon(const char* key) { return S::tr(QString::fromLatin1(key)) + QStringLiteral(":"); }

// A label that wraps rather than widening its column.
QLabel* wrappingLabel(const QString& text, const QString& objectName) {
    return Theme::paragraph(text, kLabel, objectName);
}

// `height` is in design units and is scaled here, so callers must not scale it first. The picker
// reports a position and a text; only the 0-based position is passed on.
DropDownPicker* picker(const QString& objectName, const QString& label, const QStringList& items,
                       std::function<void(int)> onChosen, double height = kButtonHeight) {
    DropDownPicker::Style style = Theme::pickerStyle();
    style.height = ScreenUtil::w(height);
    auto* p = new DropDownPicker(label, items, style);
    p->setObjectName(objectName);
    p->setOnChosen([onChosen = std::move(onChosen)](int position, const QString&) { onChosen(position); });
    return p;
}

TapArea* controlButton(const QString& key, std::function<void()> onTap) {
    TapArea* b = Theme::pillButton(key + QStringLiteral("Button"), S::tr(key), std::move(onTap),
                                   {Theme::PillKind::primary, kButtonHeight, 0, Theme::Text::button});
    // With the width ignored, a long translation can't widen the left column; each button takes
    // the width the column has.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return b;
}

// Runs `update` at every notification of `ids` while `owner` lives.
void follow(const Control& control, const QStringList& ids, QObject* owner, const std::function<void()>& update) {
    // The ids are kept for removal because `update` may use `owner` itself: a notification after
    // its end would call into a deleted widget.
    QList<ViewModelBase::ListenerId> handles;
    for (const QString& id : ids) handles.append(control->addListener(id, update));
    // A weak pointer, so that this connection does not keep the view model alive. An `update` that
    // holds the view model is stored inside it, so removing the listeners also ends that loop of
    // ownership.
    std::weak_ptr<PortControlViewModel> weak = control;
    QObject::connect(owner, &QObject::destroyed, [weak, handles] {
        if (auto alive = weak.lock())
            for (auto h : handles) alive->removeListener(h);
    });
}

// A framed box with a label over a drop-down.
QWidget* choiceBox(const QString& objectName, const char* key, QWidget* dropDown) {
    Panel* box = Theme::panel(objectName, C::dialogCancel, Theme::Size::boxRadius);
    box->setBorder(C::frame, 1);
    auto* column = new QVBoxLayout(box);
    const int m = ScreenUtil::w(6);
    column->setContentsMargins(m, m, m, m);
    column->setSpacing(ScreenUtil::w(4));
    column->addWidget(wrappingLabel(withColon(key), objectName + QStringLiteral("Label")));
    column->addWidget(dropDown);
    return box;
}

// A cell of the list that takes `stretch` parts of the row.
void addCell(QHBoxLayout* row, QWidget* content, int stretch) {
    // The content's own width no longer counts, so the stretch alone sets the column. Otherwise a
    // long file name would take room from the size and the icons.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(content, stretch);
}

QWidget* listHeader() {
    Panel* header = Theme::panel("portControlListHeader", C::raised, Theme::Size::boxRadius);
    header->setTopCornersOnly(true);
    header->setFixedHeight(ScreenUtil::w(kRowHeight));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(8), 0);
    row->setSpacing(ScreenUtil::w(6));
    const struct {
        const char* key;
        int stretch;
    } columns[] = {{"fileName", kNameStretch}, {"size", kSizeStretch}, {"operate", kOperateStretch}};
    for (const auto& c : columns) {
        // A long heading takes a second line rather than the next column's room.
        QLabel* l = Theme::paragraph(S::tr(QString::fromLatin1(c.key)), Theme::Text::tableHeader,
                                     QStringLiteral("portControlHeader_") + QString::fromLatin1(c.key));
        l->setAlignment(Qt::AlignCenter);
        addCell(row, l, c.stretch);
    }
    return header;
}

QWidget* listRow(const Control& control, int row) {
    // `row` is 0-based and must be inside playList; the loop in buildList sees to that. The
    // callbacks below capture the number and not this reference, because a refresh replaces the
    // list's contents.
    const PlayListItem& item = control->playList[row];
    // currentPlayVideoIndex is 1-based: with the value 3, row 2 is the current one.
    const bool current = row + 1 == control->currentPlayVideoIndex;
    Panel* line = Theme::listRow(QStringLiteral("portControlRow_%1").arg(row), row);
    line->setFixedHeight(ScreenUtil::w(kRowHeight));
    line->setProperty("current", current);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(8), 0);
    layout->setSpacing(ScreenUtil::w(6));
    const Theme::TextStyle look = current ? kCurrentCell : kCell;
    addCell(layout, Theme::marquee(item.fileName, look, QStringLiteral("portControlName_%1").arg(row)), kNameStretch);
    QLabel* size = Theme::label(item.size, look, QStringLiteral("portControlSize_%1").arg(row));
    size->setAlignment(Qt::AlignCenter);
    addCell(layout, size, kSizeStretch);

    auto* operate = new QWidget;
    auto* icons = new QHBoxLayout(operate);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(0);
    const int icon = ScreenUtil::w(Theme::Size::icon);
    icons->addStretch(1);
    // The three buttons act on the row number fixed when this row was built. An edit made through
    // them ends in refreshPlayList, whose notification makes buildList draw new rows with new
    // numbers.
    icons->addWidget(Theme::iconButton(QStringLiteral("portControlUp_%1").arg(row), "a11yMoveUp", Icons::arrowUp(icon, C::text),
                                       [control, row] { control->moveUpPlayItem(row); }));
    icons->addWidget(Theme::iconButton(QStringLiteral("portControlDown_%1").arg(row), "a11yMoveDown", Icons::arrowDown(icon, C::text),
                                       [control, row] { control->moveDownPlayItem(row); }));
    icons->addWidget(Theme::iconButton(QStringLiteral("portControlDelete_%1").arg(row), "delete", Icons::trash(icon, C::danger),
                                       [control, row] { control->deleteVideo(row); }));
    icons->addStretch(1);
    addCell(layout, operate, kOperateStretch);
    return line;
}
}  // namespace

PortControlDialog::PortControlDialog(Control control, QWidget* parent) : QWidget(parent), _control(std::move(control)) {
    setObjectName("portControlDialog");
    auto* column = new QVBoxLayout(this);
    const int side = ScreenUtil::w(16);
    column->setContentsMargins(side, ScreenUtil::w(6), side, ScreenUtil::w(14));
    column->setSpacing(ScreenUtil::w(8));
    column->addWidget(buildHeader());
    column->addWidget(Theme::rule(C::dialogRule));

    auto* body = new QHBoxLayout;
    body->setSpacing(ScreenUtil::w(12));
    QWidget* controls = buildControls();
    controls->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The left column gets one part and the right two: 650 units less 32 of side margins and 12 of
    // spacing leave 606, about 202 and 404. The ignored width keeps the controls' own size out of
    // this split.
    body->addWidget(controls, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(ScreenUtil::w(10));
    right->addWidget(buildList(), 1);
    right->addWidget(buildVideo(), 1);
    body->addLayout(right, 2);
    column->addLayout(body, 1);
}

// This body runs before the child widgets and _holder are destroyed. The view model may outlive
// the dialog, since waiting steps hold it, so it has to be told here.
PortControlDialog::~PortControlDialog() {
    // The local view goes with the dialog; waiting steps no longer touch its player.
    _control->dialogClosed();
}

void PortControlDialog::show(const Control& control) {
    // The new dialog holds a shared pointer to the view model, so the caller need not keep one.
    // Height comes before width in this call.
    DialogUtil::showCustomDialog(new PortControlDialog(control), height, *control, width, true, {},
                                 QStringLiteral("portControlBox"));
}

QWidget* PortControlDialog::buildHeader() {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(6));

    auto* titleBar = new QWidget;
    titleBar->setFixedHeight(ScreenUtil::w(44));
    auto* bar = new QHBoxLayout(titleBar);
    bar->setContentsMargins(0, 0, 0, 0);
    const double closeBox = 36;
    // A blank as wide as the × keeps the title in the middle.
    bar->addSpacing(ScreenUtil::w(closeBox));
    QLabel* title = Theme::label(S::tr("portControl"), Theme::Text::dialogTitle, "portControlTitle");
    title->setAlignment(Qt::AlignCenter);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(title, 1);
    bar->addWidget(Theme::iconButton("portControlClose", "a11yClose", Icons::close(ScreenUtil::w(26), C::danger),
                                     [control = _control] { control->back(); }, closeBox),
                   0, Qt::AlignVCenter);
    column->addWidget(titleBar);

    column->addWidget(wrappingLabel(withColon("plzChooseSerialPort"), "portControlPortHint"));
    auto* portRow = new QHBoxLayout;
    portRow->setSpacing(ScreenUtil::w(12));
    QLabel* portLabel = Theme::label(S::tr("serialPort"), kLabel, "portControlPortLabel");
    portLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    portRow->addWidget(portLabel);
    Control control = _control;
    // A choice goes to setSelectedSerialPortIndex, which notifies this id, and the picker is built
    // again with the new name as its label. Choosing opens no port; that waits until a control is
    // used.
    portRow->addWidget(new ListenWidget(control, VM::selectedSerialPortIndexId, [control] {
        const QStringList& ports = control->serialPortList;
        const int i = control->selectedSerialPortIndex;
        // With no ports the index is still 0, which is not below the size 0, so the picker shows a
        // blank instead of reading past the list.
        const QString shown = i >= 0 && i < ports.size() ? ports[i] : QString();
        auto choose = [control](int position) { control->setSelectedSerialPortIndex(position); };
        return picker("serialPortPicker", shown, ports, choose, kPortPickerHeight);
    }), 1);
    column->addLayout(portRow);
    return header;
}

QWidget* PortControlDialog::buildControls() {
    Control control = _control;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, ScreenUtil::w(6), 0);
    column->setSpacing(ScreenUtil::w(6));
    column->addWidget(controlButton("addVideo", [control] { control->addVideo(); }));
    column->addWidget(controlButton("start", [control] { control->start(); }));
    column->addWidget(controlButton("stop", [control] { control->stop(); }));
    column->addWidget(controlButton("playPre", [control] { control->playPre(); }));
    column->addWidget(controlButton("playNext", [control] { control->playNext(); }));
    column->addWidget(controlButton("playPause", [control] { control->playPause(); }));
    column->addWidget(controlButton("continuePlay", [control] { control->pressContinuePlay(); }));

    // The list moves on by itself while running: the drop-down shows the new item in
    // place, so that a menu the user has open stays open.
    DropDownPicker* index = picker("videoIndexPicker", QString(), {}, [control](int position) {
        // Positions start at 0 and item numbers at 1: the fifth entry, position 4, chooses item 5.
        control->chooseVideoIndex(position + 1);
    });
    const auto showIndex = [index, control] {
        const QStringList& items = control->videoIndexList;
        const int current = control->currentPlayVideoIndex;
        index->setItems(items);
        // For an empty list no number passes this test, so the label is blank; number 3 of 5 shows
        // items[2].
        index->setLabel(current >= 1 && current <= items.size() ? items[current - 1] : QString());
    };
    // follow runs showIndex only at a notification, so the first state is shown by hand.
    showIndex();
    // The gap id is listened to as well: chooseVideoIndex sets the current number at once but
    // notifies it only after the gap, so a new gap chosen meanwhile already brings the label up to
    // date.
    follow(control, {VM::currentPlayVideoIndexId, VM::playListId, VM::playGapIndexId}, index, showIndex);
    column->addWidget(choiceBox("videoIndexBox", "plzChooseVideoIndex", index));

    auto* gap = new ListenWidget(control, VM::playGapIndexId, [control] {
        const QStringList labels = PlayGapTable::labels();
        const int i = control->selectedPlayGapIndex;
        return picker("playGapPicker", i >= 0 && i < labels.size() ? labels[i] : QString(), labels,
                      [control](int position) { control->setSelectedPlayGapIndex(position); });
    });
    column->addWidget(choiceBox("playGapBox", "plzChoosePlayGap", gap));
    column->addStretch(1);
    return Theme::scrollArea(content, Qt::Vertical, "portControlControls");
}

QWidget* PortControlDialog::buildList() {
    Panel* pane = Theme::panel("portControlList", C::surface, Theme::Size::boxRadius);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, ScreenUtil::w(4));
    column->setSpacing(0);
    column->addWidget(listHeader());
    Control control = _control;
    // Listens to the current number as well as to the list, since the marked row moves when only
    // the item changes.
    auto* rows = new ListenWidget(control, QStringList{VM::playListId, VM::currentPlayVideoIndexId}, [control] {
        auto* list = new QWidget;
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        for (int row = 0; row < control->playList.size(); ++row) lines->addWidget(listRow(control, row));
        lines->addStretch(1);
        return Theme::scrollArea(list, Qt::Vertical, "portControlRows");
    });
    column->addWidget(rows, 1);
    return pane;
}

QWidget* PortControlDialog::buildVideo() {
    Control control = _control;
    // The view model restarts or releases its player before it notifies, so the builder finds the
    // new state. It captures `this` because the held view lives in _holder.
    return new ListenWidget(
        control, QStringList{VM::playListId, VM::currentPlayVideoIndexId, VM::playGapIndexId, VM::isRunningId},
        [this, control]() -> QWidget* {
            // The view model starts and releases the player; a redraw only shows it.
            const std::shared_ptr<VideoPlayer> player = control->player();
            // A player alone is not enough: there is no path while nothing is running or no row is
            // current. The held view is released as well, so that no picture of an earlier video
            // remains.
            if (!player || !control->currentVideoPath()) {
                _holder.release(videoKey);
                auto* empty = new QWidget;
                empty->setObjectName("portControlNoVideo");
                return empty;
            }
            auto* held = _holder.find<VideoPlay>(videoKey);
            // A held view stays bound to the player it was made with. If the view model now has
            // another one, the view must go first, or the old picture would be shown again.
            if (held && held->player() != player) _holder.release(videoKey);
            return _holder.take<VideoPlay>(videoKey, [player] {
                VideoPlay::Options o;
                o.player = player;
                o.fit = VideoFit::fill;
                // The dialog's own buttons steer the player together with the display, so the view
                // offers no controls of its own.
                o.showControls = false;
                auto* video = new VideoPlay(o);
                video->setObjectName("portControlVideo");
                return video;
            });
        });
}
