#include "pages/playList/play_list_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/flow_layout.h"
#include "common/view/widget/icons.h"
#include "device/holo_device.h"
#include "pages/multiPlayList/multi_play_list_page.h"
#include "pages/multiPlayList/multi_play_list_widgets.h"
#include "pages/playList/play_list_controls.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using namespace Theme;

// Table column widths in design units; the last column takes the rest.
constexpr int kNameColumn = 270;
// Name, size and count take 270 + 100 + 100 = 470 units; the operate column gets what is left of
// the width.
constexpr int kSizeColumn = 100;
constexpr int kCountColumn = 100;
constexpr double kRowIcon = 20, kRowIconBox = 24;
constexpr double kToolbarButtonHeight = 34;

// A toolbar button with a translated text; inactive ones leave the action to the caller.
TapArea* textButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap) {
    // The inactive kind is only a look: the tap handler is still connected, so callers test their
    // condition again inside it.
    PillStyle style{.kind = highlighted ? PillKind::primary : PillKind::inactive, .height = kToolbarButtonHeight};
    style.text.sp = 15;
    return pillButton(name, label, std::move(onTap), style);
}

// One cell of the table, of a fixed width in design units (0: the rest).
using MultiPlayListWidgets::cell;

// What row `row` shows.
QString rowKey(const PlayListViewModel& vm, int row) {
    const PlayListItem& item = vm.playList.value().at(row);
    return QStringList{item.fileName, item.size, item.playTimes, vm.playingRow() == row ? "1" : "0"}.join(QChar(0x1f));
}
}  // namespace

PlayListPage::PlayListPage(std::shared_ptr<HoloDevice> device, std::function<void()> onBack, QWidget* parent)
    : CommonWidget<PlayListViewModel>(parent), _device(std::move(device)), _onBack(std::move(onBack)) {
    setObjectName("playListPage");
}

void PlayListPage::initState() {
    viewModel().embedded = embedded();
    viewModel().setDevice(_device);
}

QWidget* PlayListPage::build() {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, PlayListViewModel::playListPageTypeId, [this, vm]() -> QWidget* {
        if (vm->playListPageType.value() == PlayListPageType::multiPlayList)
            return new MultiPlayListPage(_device, embedded());
        return buildPlayList();
    });
}

QWidget* PlayListPage::buildPlayList() {
    Panel* page = surface("playListSurface");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ScreenUtil::w(4), ScreenUtil::w(4), ScreenUtil::w(4), ScreenUtil::w(4));
    column->setSpacing(ScreenUtil::w(6));
    column->addWidget(buildHeader());
    column->addWidget(buildToolbar());
    // The table alone has a stretch factor, so it takes the height the header and toolbar leave.
    column->addWidget(buildTable(), 1);
    return page;
}

QWidget* PlayListPage::buildHeader() {
    auto vm = viewModelPtr();
    auto* runSwitch = new ListenWidget(vm, PlayListViewModel::deviceRunStatusId, [vm] {
        auto* s = new RunSwitch(vm->deviceRunning.value(), [vm](bool wanted) { vm->setDeviceRun(wanted, true); });
        s->setObjectName("runSwitch");
        return s;
    });
    runSwitch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    TitleRowOptions options{.trailing = runSwitch, .titleName = "deviceName"};
    options.onBack = _onBack;
    QWidget* header = titleRow(_device ? _device->name : QString(), std::move(options));
    header->setObjectName("playListHeader");
    return header;
}

QWidget* PlayListPage::buildToolbar() {
    auto vm = viewModelPtr();
    auto* bar = new QWidget;
    bar->setObjectName("playListToolbarBody");
    // Buttons that do not fit go on to a next row, each row as high as a tool bar.
    const int rowGap = ScreenUtil::w(Size::barHeight - kToolbarButtonHeight);
    auto* row = new FlowLayout(ScreenUtil::w(6), rowGap, bar);
    row->setContentsMargins(ScreenUtil::w(12), rowGap / 2, ScreenUtil::w(12), rowGap - rowGap / 2);

    // Transport group: previous, play or pause, next.
    Panel* transport = panel("transportGroup", Color::raised, kToolbarButtonHeight / 2);
    auto* group = new QHBoxLayout(transport);
    group->setContentsMargins(ScreenUtil::w(8), ScreenUtil::w(2), ScreenUtil::w(8), ScreenUtil::w(2));
    group->setSpacing(ScreenUtil::w(2));
    const int icon = ScreenUtil::w(Size::icon);
    group->addWidget(iconButton("previousButton", "playPre", Icons::previous(icon, Color::text), [vm] { vm->playLast(); }));
    auto* playPause = new ListenWidget(vm, PlayListViewModel::deviceConfigId, [vm, icon]() -> QWidget* {
        const bool playing = vm->deviceConfig.value().playState == 3;
        return playing ? iconButton("pauseButton", "playPause", Icons::pause(icon, Color::text), [vm] { vm->setDevicePlay(false); })
                       : iconButton("playButton", "a11yPlay", Icons::play(icon, Color::text), [vm] { vm->setDevicePlay(true); });
    });
    group->addWidget(playPause);
    group->addWidget(iconButton("nextButton", "playNext", Icons::next(icon, Color::text), [vm] { vm->playNext(); }));
    transport->setFixedHeight(ScreenUtil::w(kToolbarButtonHeight));
    row->addWidget(transport);

    row->addWidget(textButton("refreshButton", S::tr("refresh"), true, [vm] { vm->refreshData(); }));
    row->addWidget(textButton("addButton", S::tr("add"), true, [vm] { vm->addFiles(); }));
    row->addWidget(textButton("clearButton", S::tr("clear"), true, [vm] { vm->clearVideo(); }));
    row->addWidget(new ListenWidget(vm, PlayListViewModel::enableSaveButtonId, [vm] {
        const bool enabled = vm->enableSaveButton.value();
        return textButton("saveButton", S::tr("save"), enabled, [vm] {
            if (vm->enableSaveButton.value()) vm->saveChanges();
        });
    }));
    row->addWidget(new ListenWidget(vm, PlayListViewModel::deviceConfigId, [vm] {
        const bool supported = vm->deviceConfig.value().multiListFlag >= 0;
        return textButton("multiListButton", S::tr("multiList"), supported, [vm] {
            if (vm->deviceConfig.value().multiListFlag >= 0) vm->gotoMultiPlayList();
        });
    }));
    return bar;
}

QWidget* PlayListPage::buildTable() {
    auto vm = viewModelPtr();
    auto* table = new QWidget;
    table->setObjectName("playListTable");
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel* header = panel("playListTableHeader", Color::raised, 10);
    header->setTopCornersOnly(true);
    header->setFixedHeight(ScreenUtil::w(44));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    auto headerText = [](const char* key, const char* name) { return label(S::tr(key), Text::tableHeader, name); };
    QWidget* nameHeader = cell(headerText("fileName", "headerFileName"), kNameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    nameHeader->layout()->setContentsMargins(ScreenUtil::w(12), 0, 0, 0);
    headerRow->addWidget(nameHeader);
    headerRow->addWidget(cell(headerText("size", "headerSize"), kSizeColumn));
    headerRow->addWidget(cell(headerText("count", "headerCount"), kCountColumn));
    headerRow->addWidget(cell(headerText("operate", "headerOperate"), 0));
    column->addWidget(header);

    // Only the rows in view are made; a change of the list or of the playing item
    // remakes the rows whose content changed.
    RowPool* rows = rowList({.count = [vm] { return int(vm->playList.value().size()); },
                             .build = [this](int row) { return buildRow(row); },
                             .key = [vm](int row) { return rowKey(*vm, row); }},
                            "playListRowsScroll");
    ListenWidget::follow(rows, vm, {PlayListViewModel::playListId, PlayListViewModel::deviceConfigId},
                         [rows] { rows->refresh(); });
    column->addWidget(rows, 1);
    return table;
}

QWidget* PlayListPage::buildRow(int row) {
    auto vm = viewModelPtr();
    const PlayListItem item = vm->playList.value().at(row);
    const bool playing = vm->playingRow() == row;
    Panel* line = listRow(QStringLiteral("playRow_%1").arg(row), row);
    line->setProperty("playing", playing);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int icon = ScreenUtil::w(kRowIcon);
    auto rowButton = [row](const char* name, const char* nameKey, const QPixmap& pixmap, std::function<void()> onTap) {
        return iconButton(QStringLiteral("%1_%2").arg(name).arg(row), nameKey, pixmap, std::move(onTap), kRowIconBox);
    };

    // Number, video icon, name and play icon.
    auto* first = new QWidget;
    first->setFixedWidth(ScreenUtil::w(kNameColumn));
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(ScreenUtil::w(6), 0, ScreenUtil::w(4), 0);
    firstRow->setSpacing(ScreenUtil::w(6));
    QLabel* number = label(QString::number(row + 1), Text::rowNumber);
    number->setFixedWidth(ScreenUtil::w(28));
    firstRow->addWidget(number);
    const QColor nameColor = playing ? Color::accent : Color::text;
    auto* videoIcon = new QLabel;
    videoIcon->setObjectName(QStringLiteral("rowVideoIcon_%1").arg(row));
    videoIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    videoIcon->setPixmap(Icons::video(icon, nameColor));
    firstRow->addWidget(videoIcon);
    MarqueeText* fileName =
        marquee(item.fileName, {Text::body.sp, playing, nameColor}, QStringLiteral("rowName_%1").arg(row));
    fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    firstRow->addWidget(fileName, 1);
    firstRow->addWidget(rowButton("rowPlay", "a11yPlay", Icons::playCircle(icon, Color::accent), [vm, row] { vm->playIndex(row); }));
    layout->addWidget(first);

    layout->addWidget(cell(label(item.size, Text::cell, QStringLiteral("rowSize_%1").arg(row)), kSizeColumn));

    auto* counts = new QWidget;
    auto* countRow = new QHBoxLayout(counts);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(ScreenUtil::w(2));
    countRow->addWidget(rowButton("rowMinus", "a11yDecrease", Icons::minusBox(icon, Color::text), [vm, row] { vm->modifyPlayTimes(row, false); }));
    QLabel* times = label(item.playTimes, Text::cell, QStringLiteral("rowCount_%1").arg(row));
    times->setAlignment(Qt::AlignCenter);
    times->setMinimumWidth(ScreenUtil::w(20));
    countRow->addWidget(times);
    countRow->addWidget(rowButton("rowPlus", "a11yIncrease", Icons::plusBox(icon, Color::text), [vm, row] { vm->modifyPlayTimes(row, true); }));
    layout->addWidget(cell(counts, kCountColumn));

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(ScreenUtil::w(2));
    actionRow->addWidget(rowButton("rowUp", "a11yMoveUp", Icons::arrowUp(icon, Color::text), [vm, row] { vm->moveUpPlayItem(row); }));
    actionRow->addWidget(rowButton("rowDown", "a11yMoveDown", Icons::arrowDown(icon, Color::text), [vm, row] { vm->moveDownPlayItem(row); }));
    actionRow->addWidget(rowButton("rowDelete", "delete", Icons::trash(icon, Color::danger), [vm, row] { vm->deleteVideo(row); }));
    layout->addWidget(cell(actions, 0));
    return line;
}
