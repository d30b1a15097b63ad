#include "pages/playList/play_list_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/mvvm/view_model_registry.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "device/holo_device.h"
#include "pages/multiPlayList/multi_play_list_page.h"
#include "pages/playList/play_list_controls.h"
#include "pages/union/union_view_model.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;

const char* kSurface = "303344";
const char* kPanel = "40445F";
const char* kAccent = "329CFF";
const char* kMuted = "B8BCD0";
const char* kGreyButton = "555A72";
const char* kDelete = "E74C3C";

// Table column widths in design units; the last column takes the rest.
constexpr int kNameColumn = 270;
constexpr int kSizeColumn = 100;
constexpr int kCountColumn = 100;
constexpr int kBarHeight = 50;
constexpr int kRowHeight = 50;

QLabel* text(const QString& value, int sp, const QString& color = "FFFFFF", bool bold = false) {
    auto* label = new QLabel(value);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color:#%1;font-size:%2px;%3background:transparent;")
                             .arg(color)
                             .arg(ScreenUtil::sp(sp))
                             .arg(bold ? "font-weight:bold;" : ""));
    return label;
}

QWidget* styled(const QString& name, const QString& background) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("QWidget#%1{background:#%2;}").arg(name, background));
    return w;
}

// A square icon that runs `onTap`.
TapArea* iconButton(const QString& name, const QPixmap& icon, int box, std::function<void()> onTap) {
    auto* button = new TapArea(std::move(onTap));
    button->setObjectName(name);
    button->setRadius(ScreenUtil::w(6));
    button->setFixedSize(box, box);
    button->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel;
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(icon);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("background:transparent;");
    layout->addWidget(label);
    return button;
}

// A toolbar button with a translated text; grey ones keep their action to the caller.
TapArea* textButton(const QString& name, const QString& label, bool highlighted, std::function<void()> onTap) {
    auto* button = new TapArea(std::move(onTap));
    button->setObjectName(name);
    button->setProperty("highlighted", highlighted);
    button->setBackground(S::color(highlighted ? kAccent : kGreyButton));
    button->setRadius(ScreenUtil::w(17));
    button->setFixedHeight(ScreenUtil::w(34));
    button->setCursor(highlighted ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    QLabel* t = text(label, 15, highlighted ? "FFFFFF" : "A6AABD", true);
    t->setAlignment(Qt::AlignCenter);
    layout->addWidget(t);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// One cell of the table, of a fixed width in design units (0: the rest).
QWidget* cell(QWidget* content, int widthUnits, Qt::Alignment alignment = Qt::AlignCenter) {
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    if (widthUnits > 0) box->setFixedWidth(ScreenUtil::w(widthUnits));
    else box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(ScreenUtil::w(2), 0, ScreenUtil::w(2), 0);
    layout->setSpacing(0);
    layout->addWidget(content, 0, alignment);
    return box;
}

QWidget* rule() {
    auto* line = new QWidget;
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(qMax(1, ScreenUtil::w(1)));
    line->setStyleSheet(QStringLiteral("background:%1;").arg(S::colorAlpha("000000", 35).name(QColor::HexArgb)));
    return line;
}
}  // namespace

PlayListPage::PlayListPage(std::shared_ptr<HoloDevice> device, bool embedded, QWidget* parent)
    : CommonWidget<PlayListViewModel>(parent), _device(std::move(device)), _embedded(embedded) {
    setObjectName("playListPage");
}

void PlayListPage::initState() {
    viewModel().embedded = _embedded;
    viewModel().setDevice(_device);
}

QWidget* PlayListPage::build() {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, PlayListViewModel::playListPageTypeId, [this, vm]() -> QWidget* {
        if (vm->playListPageType.value() == PlayListPageType::multiPlayList)
            return new MultiPlayListPage(_device, _embedded);
        return buildPlayList();
    });
}

QWidget* PlayListPage::buildPlayList() {
    QWidget* page = styled("playListSurface", kSurface);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ScreenUtil::w(4), ScreenUtil::w(4), ScreenUtil::w(4), ScreenUtil::w(4));
    column->setSpacing(ScreenUtil::w(6));
    column->addWidget(buildHeader());
    column->addWidget(buildToolbar());
    column->addWidget(buildTable(), 1);
    return page;
}

QWidget* PlayListPage::buildHeader() {
    auto vm = viewModelPtr();
    auto* header = new QWidget;
    header->setObjectName("playListHeader");
    header->setFixedHeight(ScreenUtil::w(kBarHeight));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    row->setSpacing(ScreenUtil::w(10));
    if (vm->embedded) {
        row->addWidget(iconButton("backArrow", Icons::arrowBack(ScreenUtil::w(28), Qt::white), ScreenUtil::w(40), [] {
            if (auto unionVm = findViewModel<UnionViewModel>()) unionVm->setUnionPageType(UnionPageType::main);
        }));
    }
    auto* name = new MarqueeText(_device ? _device->name : QString());
    name->setObjectName("deviceName");
    QFont f = name->font();
    f.setPixelSize(ScreenUtil::sp(22));
    f.setBold(true);
    name->setFont(f);
    name->setMinimumHeight(QFontMetrics(f).height());
    row->addWidget(name, 1);
    auto* runSwitch = new ListenWidget(vm, PlayListViewModel::deviceRunStatusId, [vm] {
        auto* s = new RunSwitch(vm->deviceRunning.value(), [vm](bool wanted) { vm->setDeviceRun(wanted, true); });
        s->setObjectName("runSwitch");
        return s;
    });
    runSwitch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(runSwitch, 0, Qt::AlignVCenter);
    return header;
}

QWidget* PlayListPage::buildToolbar() {
    auto vm = viewModelPtr();
    QWidget* bar = styled("playListToolbarBody", kSurface);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
    row->setSpacing(ScreenUtil::w(6));

    // Transport group: previous, play or pause, next.
    QWidget* transport = styled("transportGroup", kPanel);
    transport->setStyleSheet(QStringLiteral("QWidget#transportGroup{background:#%1;border-radius:%2px;}")
                                 .arg(kPanel)
                                 .arg(ScreenUtil::w(17)));
    auto* group = new QHBoxLayout(transport);
    group->setContentsMargins(ScreenUtil::w(8), ScreenUtil::w(2), ScreenUtil::w(8), ScreenUtil::w(2));
    group->setSpacing(ScreenUtil::w(2));
    const int icon = ScreenUtil::w(22);
    const int box = ScreenUtil::w(30);
    group->addWidget(iconButton("previousButton", Icons::previous(icon, Qt::white), box,
                                [vm] { vm->playLast(); }));
    auto* playPause = new ListenWidget(vm, PlayListViewModel::deviceConfigId, [vm, icon, box]() -> QWidget* {
        const bool playing = vm->deviceConfig.value().playState == 3;
        TapArea* b = playing
                         ? iconButton("pauseButton", Icons::pause(icon, Qt::white), box,
                                      [vm] { vm->setDevicePlay(false); })
                         : iconButton("playButton", Icons::play(icon, Qt::white), box,
                                      [vm] { vm->setDevicePlay(true); });
        return b;
    });
    group->addWidget(playPause);
    group->addWidget(iconButton("nextButton", Icons::next(icon, Qt::white), box, [vm] { vm->playNext(); }));
    transport->setFixedHeight(ScreenUtil::w(34));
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
    row->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("playListToolbar");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea{background:#%5;border:none;}"
        "QScrollBar:horizontal{height:%1px;background:transparent;margin:0;}"
        "QScrollBar::handle:horizontal{background:#%2;border-radius:%3px;min-width:%4px;}"
        "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:transparent;}")
                              .arg(ScreenUtil::w(4))
                              .arg(kGreyButton)
                              .arg(ScreenUtil::w(2))
                              .arg(ScreenUtil::w(30))
                              .arg(kSurface));
    scroll->setWidget(bar);
    scroll->setFixedHeight(ScreenUtil::w(kBarHeight));
    return scroll;
}

QWidget* PlayListPage::buildTable() {
    auto vm = viewModelPtr();
    auto* table = new QWidget;
    table->setObjectName("playListTable");
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* header = styled("playListTableHeader", kPanel);
    header->setStyleSheet(QStringLiteral("QWidget#playListTableHeader{background:#%1;border-top-left-radius:%2px;"
                                         "border-top-right-radius:%2px;}")
                              .arg(kPanel)
                              .arg(ScreenUtil::w(10)));
    header->setFixedHeight(ScreenUtil::w(44));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    auto headerText = [](const char* key, const char* name) {
        QLabel* t = text(S::tr(key), 16, kMuted, true);
        t->setObjectName(name);
        return t;
    };
    QWidget* nameHeader = cell(headerText("fileName", "headerFileName"), kNameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    nameHeader->layout()->setContentsMargins(ScreenUtil::w(12), 0, 0, 0);
    headerRow->addWidget(nameHeader);
    headerRow->addWidget(cell(headerText("size", "headerSize"), kSizeColumn));
    headerRow->addWidget(cell(headerText("count", "headerCount"), kCountColumn));
    headerRow->addWidget(cell(headerText("operate", "headerOperate"), 0));
    column->addWidget(header);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("playListRowsScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#%1;}").arg(kSurface));
    // The rows follow the list and the playing item.
    auto* rows = new ListenWidget(vm, QStringList{PlayListViewModel::playListId, PlayListViewModel::deviceConfigId},
                                  [this] { return buildRows(); });
    rows->setObjectName("playListRows");
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    return table;
}

QWidget* PlayListPage::buildRows() {
    auto vm = viewModelPtr();
    QWidget* body = styled("playListRowsBody", kSurface);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int count = int(vm->playList.value().size());
    for (int row = 0; row < count; ++row) {
        column->addWidget(buildRow(row));
        column->addWidget(rule());
    }
    column->addStretch(1);
    return body;
}

QWidget* PlayListPage::buildRow(int row) {
    auto vm = viewModelPtr();
    const PlayListItem item = vm->playList.value().at(row);
    const bool playing = vm->playingRow() == row;
    const QString name = QStringLiteral("playRow_%1").arg(row);
    QWidget* line = styled(name, row % 2 == 0 ? kSurface : "363A4F");
    line->setProperty("playing", playing);
    line->setFixedHeight(ScreenUtil::w(kRowHeight));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int icon = ScreenUtil::w(20);
    const int box = ScreenUtil::w(24);
    const QColor white(Qt::white);

    // Number, video icon, name and play icon.
    auto* first = new QWidget;
    first->setFixedWidth(ScreenUtil::w(kNameColumn));
    auto* firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(ScreenUtil::w(6), 0, ScreenUtil::w(4), 0);
    firstRow->setSpacing(ScreenUtil::w(6));
    QLabel* number = text(QString::number(row + 1), 15, kMuted);
    number->setFixedWidth(ScreenUtil::w(28));
    firstRow->addWidget(number);
    const QColor nameColor = playing ? S::color(kAccent) : white;
    auto* videoIcon = new QLabel;
    videoIcon->setObjectName(QStringLiteral("rowVideoIcon_%1").arg(row));
    videoIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    videoIcon->setPixmap(Icons::video(icon, nameColor));
    videoIcon->setStyleSheet("background:transparent;");
    firstRow->addWidget(videoIcon);
    auto* fileName = new MarqueeText(item.fileName);
    fileName->setObjectName(QStringLiteral("rowName_%1").arg(row));
    fileName->setColor(nameColor);
    QFont f = fileName->font();
    f.setPixelSize(ScreenUtil::sp(16));
    f.setBold(playing);
    fileName->setFont(f);
    fileName->setMinimumHeight(QFontMetrics(f).height());
    fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    firstRow->addWidget(fileName, 1);
    firstRow->addWidget(iconButton(QStringLiteral("rowPlay_%1").arg(row), Icons::playCircle(icon, S::color(kAccent)),
                                   box, [vm, row] { vm->playIndex(row); }));
    layout->addWidget(first);

    QLabel* size = text(item.size, 15, "FFFFFF");
    size->setObjectName(QStringLiteral("rowSize_%1").arg(row));
    layout->addWidget(cell(size, kSizeColumn));

    auto* counts = new QWidget;
    auto* countRow = new QHBoxLayout(counts);
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(ScreenUtil::w(2));
    countRow->addWidget(iconButton(QStringLiteral("rowMinus_%1").arg(row), Icons::minusBox(icon, white), box,
                                   [vm, row] { vm->modifyPlayTimes(row, false); }));
    QLabel* times = text(item.playTimes, 15, "FFFFFF");
    times->setObjectName(QStringLiteral("rowCount_%1").arg(row));
    times->setAlignment(Qt::AlignCenter);
    times->setMinimumWidth(ScreenUtil::w(20));
    countRow->addWidget(times);
    countRow->addWidget(iconButton(QStringLiteral("rowPlus_%1").arg(row), Icons::plusBox(icon, white), box,
                                   [vm, row] { vm->modifyPlayTimes(row, true); }));
    layout->addWidget(cell(counts, kCountColumn));

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(ScreenUtil::w(2));
    actionRow->addWidget(iconButton(QStringLiteral("rowUp_%1").arg(row), Icons::arrowUp(icon, white), box,
                                    [vm, row] { vm->moveUpPlayItem(row); }));
    actionRow->addWidget(iconButton(QStringLiteral("rowDown_%1").arg(row), Icons::arrowDown(icon, white), box,
                                    [vm, row] { vm->moveDownPlayItem(row); }));
    actionRow->addWidget(iconButton(QStringLiteral("rowDelete_%1").arg(row), Icons::trash(icon, S::color(kDelete)),
                                    box, [vm, row] { vm->deleteVideo(row); }));
    layout->addWidget(cell(actions, 0));
    return line;
}
