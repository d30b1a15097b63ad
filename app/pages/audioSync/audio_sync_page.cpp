/*
 * Builds the audio sync screen: a title row with the run switch, two buttons, and below them
 * playback and play list side by side. Actions go to the view model, and the ListenWidget parts
 * are built from its state under the ids they name, so a change redraws a part and not the page.
 * Widgets that must outlive such a redraw, namely the video view, the refresh button and the
 * download gauges, are taken from holder() under a key. The builders also release the view and the
 * gauges, since a key left held would bring back an old widget.
 */
#include "pages/audioSync/audio_sync_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/tap_area.h"
#include "device/holo_device.h"
#include "pages/audioSync/button_row.h"
#include "pages/audioSync/liquid_progress_indicator.h"
#include "pages/audioSync/rotating_icon_button.h"
#include "pages/playList/play_list_controls.h"
#include "utils/screen_util.h"
#include "widget/video/video_play.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
namespace C = Theme::Color;

constexpr double kSpacing = 12;

QString gaugeKey(int index) { return QStringLiteral("gauge_%1").arg(index); }

// The label lets mouse events through, so a tap on a state mark reaches the row's TapArea beneath
// it.
QLabel* iconLabel(const QString& name, const QPixmap& icon) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(icon);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
}  // namespace

AudioSyncPage::AudioSyncPage(std::shared_ptr<HoloDevice> device, QWidget* parent)
    : CommonWidget<AudioSyncViewModel>(parent), _device(std::move(device)) {
    setObjectName("audioSyncPage");
}

// Null while no video view is held, so the result is tested before use.
VideoPlay* AudioSyncPage::video() const { return holder().find<VideoPlay>(videoKey); }

void AudioSyncPage::initState() { viewModel().setDevice(_device); }

QWidget* AudioSyncPage::build() {
    auto vm = viewModelPtr();
    Panel* page = Theme::surface("audioSyncSurface");
    auto* column = new QVBoxLayout(page);
    const int margin = ScreenUtil::w(kSpacing);
    column->setContentsMargins(margin, 0, margin, margin);
    column->setSpacing(ScreenUtil::w(kSpacing));

    auto* runSwitch = new ListenWidget(vm, AudioSyncViewModel::deviceRunStatusId, [vm] {
        auto* s = new RunSwitch(vm->deviceRunning.value(), [vm](bool wanted) { vm->setDeviceRun(wanted, true); });
        s->setObjectName("runSwitch");
        return s;
    });
    runSwitch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Theme::TitleRowOptions title;
    title.trailing = runSwitch;
    title.titleName = QStringLiteral("deviceName");
    // A page without a device still builds, with an empty title.
    column->addWidget(Theme::titleRow(_device ? _device->name : QString(), title));
    column->addWidget(buildButtons());

    auto* body = new QWidget;
    auto* split = new QHBoxLayout(body);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(ScreenUtil::w(kSpacing));
    // Listens to the run status besides the played video, so the player is looked up again on
    // either change.
    QWidget* playback = new ListenWidget(
        vm, QStringList{AudioSyncViewModel::playVideoId, AudioSyncViewModel::deviceRunStatusId},
        [this] { return buildPlayback(); });
    playback->setObjectName("audioSyncPlayback");
    QWidget* list = buildListColumn();
    // Long names never widen a column: the split stays 3 : 2.
    playback->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Ignored drops the width hint, so only the stretch factors count: of 500 free pixels playback
    // gets 300 and the list 200.
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    split->addWidget(playback, 3);
    split->addWidget(list, 2);
    column->addWidget(body, 1);
    return page;
}

QWidget* AudioSyncPage::buildButtons() {
    auto vm = viewModelPtr();
    auto* row = new ButtonRow(ScreenUtil::w(kSpacing));
    row->setObjectName("audioSyncButtons");
    row->addButton(Theme::pillButton("openAudioSyncButton", S::tr("openAudioSync"), [vm] { vm->openAudioSync(); }));
    row->addButton(
        Theme::pillButton("closeAudioSyncButton", S::tr("closeAudioSync"), [vm] { vm->closeAudioSync(); }));
    return row;
}

QWidget* AudioSyncPage::buildPlayback() {
    auto vm = viewModelPtr();
    Panel* box = Theme::panel("audioSyncPlaybackBox");
    auto* column = new QVBoxLayout(box);
    const int inner = ScreenUtil::w(kSpacing);
    column->setContentsMargins(inner, inner / 2, inner, inner);
    column->setSpacing(ScreenUtil::w(8));

    const int icon = ScreenUtil::w(Theme::Size::icon);
    auto* transport = new QWidget;
    auto* row = new QHBoxLayout(transport);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(16));
    row->addStretch(1);
    row->addWidget(Theme::iconButton("previousButton", "playPre", Icons::previous(icon, C::text), [vm] { vm->playPrevious(); }));
    // Listens to isPlayingId by itself, so play and pause swap places without rebuilding the video
    // area below.
    row->addWidget(new ListenWidget(vm, AudioSyncViewModel::isPlayingId, [vm, icon]() -> QWidget* {
        if (vm->isPlaying.value())
            return Theme::iconButton("pauseButton", "playPause", Icons::pause(icon, C::text), [vm] { vm->playLocal(false); });
        return Theme::iconButton("playButton", "a11yPlay", Icons::play(icon, C::text), [vm] { vm->playLocal(true); });
    }));
    row->addWidget(Theme::iconButton("nextButton", "playNext", Icons::next(icon, C::text), [vm] { vm->playNext(); }));
    row->addStretch(1);
    column->addWidget(transport);
    column->addWidget(buildVideoArea(), 1);
    column->addWidget(buildPlayGap());
    return box;
}

QWidget* AudioSyncPage::buildVideoArea() {
    auto vm = viewModelPtr();
    // The view model starts the local copy for each accepted play and releases it;
    // a redraw only shows its player.
    const std::shared_ptr<VideoPlayer> player = vm->player();
    if (!vm->shownItem() || !player) {
        // With no item or no player the held view is let go, and an expanding panel takes its
        // space so that the controls around it do not move.
        holder().release(videoKey);
        Panel* black = Theme::panel("audioSyncNoVideo", C::video, 0);
        black->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return black;
    }
    // Must come before take: with a view still held for the former player, take would return that
    // view and the new player would not be shown. An unchanged player keeps its view.
    if (VideoPlay* held = video(); held && held->player() != player) holder().release(videoKey);
    return holder().take<VideoPlay>(videoKey, [player] {
        VideoPlay::Options o;
        o.player = player;
        o.fit = VideoFit::contain;
        o.showControls = false;
        auto* view = new VideoPlay(o);
        view->setObjectName("audioSyncVideo");
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return view;
    });
}

QWidget* AudioSyncPage::buildPlayGap() {
    auto vm = viewModelPtr();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScreenUtil::w(kSpacing));
    // A long label wraps rather than pushing the picker out.
    layout->addWidget(Theme::paragraph(S::tr("videoPlayGap"), Theme::Text::body, "playGapLabel"), 1);
    auto* picker = new ListenWidget(vm, AudioSyncViewModel::playGapIndexId, [vm] {
        // The picker shows the label of the current index and reports a choice by position, which
        // is what the view model takes; the chosen text is unused.
        auto* p = new DropDownPicker(vm->playGapLabel(), vm->playGapList, Theme::pickerStyle());
        p->setObjectName("playGapPicker");
        p->setOnChosen([vm](int position, const QString&) { vm->setPlayGapIndex(position, true); });
        return p;
    });
    picker->setFixedWidth(ScreenUtil::w(110));
    layout->addWidget(picker, 0, Qt::AlignVCenter);
    return row;
}

QWidget* AudioSyncPage::buildListColumn() {
    auto vm = viewModelPtr();
    Panel* box = Theme::panel("audioSyncListBox");
    auto* column = new QVBoxLayout(box);
    // The bottom margin equals the card radius, which keeps the last rows clear of the rounded
    // corners; the other margins are zero so that the header and the rules reach the edges.
    column->setContentsMargins(0, 0, 0, ScreenUtil::w(Theme::Size::cardRadius));
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName("audioSyncListHeader");
    header->setFixedHeight(ScreenUtil::w(Theme::Size::barHeight));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(8), 0);
    row->setSpacing(ScreenUtil::w(4));
    const int icon = ScreenUtil::w(Theme::Size::icon);
    row->addWidget(
        Theme::iconButton("clearVideosButton", "clearVideos", Icons::trash(icon, C::danger), [vm] { vm->askClearLocalVideos(); }));
    MarqueeText* title = Theme::marquee(S::tr("playList"), Theme::Text::section, "playListTitle");
    title->setAlignment(Qt::AlignCenter);
    // The title gives up its own width and takes what the two buttons leave, so a long translation
    // cannot push them out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    // Held under refreshKey, so building the column again reuses the button instead of making a
    // second one.
    row->addWidget(holder().take<RotatingIconButton>(refreshKey, [vm, icon] {
        auto* refresh = new RotatingIconButton(Icons::refresh(icon, C::text), ScreenUtil::w(Theme::Size::iconButton),
                                               [vm] { vm->refreshPlayList(); });
        refresh->setObjectName("refreshButton");
        Accessible::setNameKey(refresh, QStringLiteral("refresh"));
        return refresh;
    }));
    column->addWidget(header);
    column->addWidget(Theme::rule());

    // Three ids redraw the rows: the list itself, download progress for the marks, and the played
    // video for the highlight. buildRow reads currentIndex as a plain member, so a change to it
    // shows only with one of these redraws.
    auto* rows = new ListenWidget(vm,
                                  QStringList{AudioSyncViewModel::playListId, AudioSyncViewModel::downloadProgressId,
                                              AudioSyncViewModel::playVideoId},
                                  [this] { return buildRows(); });
    rows->setObjectName("audioSyncRows");
    column->addWidget(Theme::scrollArea(rows, Qt::Vertical, "audioSyncRowsScroll"), 1);
    return box;
}

QWidget* AudioSyncPage::buildRows() {
    auto vm = viewModelPtr();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int count = int(vm->playList.value().size());
    // Gauges of rows the list no longer has go.
    for (int i = count; i < _shownRows; ++i) holder().release(gaugeKey(i));
    // Remembered for the next redraw: going from 5 rows to 3 releases gauge_3 and gauge_4, while a
    // longer list releases none.
    _shownRows = count;
    for (int i = 0; i < count; ++i) {
        column->addWidget(buildRow(i));
        column->addWidget(Theme::rule());
    }
    column->addStretch(1);
    return body;
}

// Needs an index inside the current list, which buildRows ensures by counting the same list just
// before. The tap keeps the index, not the item, so it fits only this list; a list change rebuilds
// the rows.
QWidget* AudioSyncPage::buildRow(int index) {
    auto vm = viewModelPtr();
    const PlayListItem item = vm->playList.value().at(index);
    const bool current = index == vm->currentIndex;
    Panel* row = Theme::listRow(QStringLiteral("audioSyncRow_%1").arg(index), index);
    row->setProperty("current", current);
    auto* fill = new QHBoxLayout(row);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* tap = new TapArea([vm, index] { vm->startPlayVideo(index); });
    tap->setObjectName(QStringLiteral("audioSyncRowTap_%1").arg(index));
    tap->setCursor(Qt::PointingHandCursor);
    // The tap area fills the row and holds the labels, so a tap anywhere on the row starts the
    // video.
    fill->addWidget(tap);

    auto* layout = new QHBoxLayout(tap);
    layout->setContentsMargins(ScreenUtil::w(8), 0, ScreenUtil::w(6), 0);
    layout->setSpacing(ScreenUtil::w(5));
    Theme::TextStyle look = Theme::Text::cell;
    if (current) {
        look.color = C::accent;
        look.bold = true;
    }
    Theme::TextStyle numberLook = look;
    if (!current) numberLook.color = C::mutedText;
    QLabel* number = Theme::label(QString::number(index + 1), numberLook, QStringLiteral("rowNumber_%1").arg(index));
    // Room for two digits keeps the names of rows 1 to 99 aligned. It is a minimum, so row 100
    // widens its number instead of cutting it.
    number->setMinimumWidth(QFontMetrics(number->font()).horizontalAdvance(QStringLiteral("00")));
    layout->addWidget(number);
    MarqueeText* name = Theme::marquee(item.fileName, look, QStringLiteral("rowName_%1").arg(index));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name, 1);
    QLabel* times = Theme::label(item.playTimes, look, QStringLiteral("rowCount_%1").arg(index));
    times->setAlignment(Qt::AlignCenter);
    // Measured in the label's own font, as the current row's text is bold.
    times->setMinimumWidth(QFontMetrics(times->font()).horizontalAdvance(QStringLiteral("-00")));
    layout->addWidget(times);
    layout->addWidget(buildStateMark(index));
    return row;
}

// Each state either keeps or releases the row's gauge: a finished or failed copy lets it go, so a
// later download in that row starts with a new one.
QWidget* AudioSyncPage::buildStateMark(int index) {
    auto vm = viewModelPtr();
    const int box = ScreenUtil::w(markSize);
    const QString name = QStringLiteral("rowState_%1").arg(index);
    QWidget* mark = nullptr;
    switch (vm->copyState(index)) {
    case AudioSyncViewModel::CopyState::present:
        holder().release(gaugeKey(index));
        // Multiplied before dividing: a box of 20 gives 13, while 2 / 3 first would give 0.
        mark = iconLabel(name, Icons::check(box * 2 / 3, C::on));
        mark->setProperty("state", "present");
        break;
    case AudioSyncViewModel::CopyState::failed:
        holder().release(gaugeKey(index));
        mark = iconLabel(name, Icons::close(box * 2 / 3, C::off));
        mark->setProperty("state", "failed");
        break;
    case AudioSyncViewModel::CopyState::downloading: {
        // The gauge keeps its wave across redraws; only its percent changes.
        auto* gauge = holder().take<LiquidProgressIndicator>(gaugeKey(index),
                                                             [box] { return new LiquidProgressIndicator(box); });
        // Set outside the factory, which does not run for a held gauge, so each redraw brings the
        // percent up to date.
        gauge->setPercent(vm->downloadPercent(index));
        gauge->setObjectName(name);
        gauge->setProperty("state", "downloading");
        return gauge;
    }
    }
    mark->setFixedSize(box, box);
    return mark;
}
