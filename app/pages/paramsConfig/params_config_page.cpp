/*
 * Draws the parameters screen from a table of sections: each entry names its title key, icon,
 * builder method and the displays that show it. initState hands the device to the view model and
 * starts the rotation preview, while build puts the header above a scrolling column of collapsible
 * tiles. Buttons only call the view model, and the refresh button follows its state id in place.
 * Open flags and the scroll offset are kept in the page's holder, because the tiles and the scroll
 * area are made anew by each build.
 */
#include "pages/paramsConfig/params_config_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/expanded_tile.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/ring_spinner.h"
#include "common/view/widget/wrap_row.h"
#include "device/holo_device.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using Page = ParamsConfigPage;

// The scroll position, kept across rebuilds: a new scroll area takes it up again as
// soon as its content is tall enough, unless the user scrolls first.
struct ScrollMemory {
    // The last scroll bar value recorded; 0 means there is nothing to restore.
    int offset = 0;
};

// A new area starts with a short range that grows as its content is laid out, so one setValue at
// the start would be cut off. With an offset of 400, a first maximum of 250 moves the bar to 250
// and keeps restoring; a later maximum of 900 moves it to 400 and ends it.
void keepScrollPosition(QScrollArea* area, const std::shared_ptr<ScrollMemory>& memory) {
    QScrollBar* bar = area->verticalScrollBar();
    // One flag shared by the three handlers below. They are tied to the bar and end with it, while
    // the memory lives on for the next area.
    auto restoring = std::make_shared<bool>(memory->offset > 0);
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, memory, restoring](int, int maximum) {
        if (!*restoring) return;
        bar->setValue(memory->offset);
        if (maximum >= memory->offset) *restoring = false;
    });
    // actionTriggered comes from user actions such as a drag or the wheel, not from setValue, and
    // it is emitted before valueChanged. The flag is therefore already down when the user's new
    // position arrives, and that position is recorded.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [restoring](int) { *restoring = false; });
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [memory, restoring](int value) {
        // While restoring, the value may be a clamped one; storing the 250 of the example above
        // would lose the 400 still to be reached.
        if (!*restoring) memory->offset = value;
    });
}
}  // namespace

ParamsConfigPage::ParamsConfigPage(std::shared_ptr<HoloDevice> device, std::function<void()> onBack, QWidget* parent)
    : CommonWidget<ParamsConfigViewModel>(parent), _device(std::move(device)), _onBack(std::move(onBack)) {
    setObjectName("paramsConfigPage");
}

// Uses the same table and the same filter as _buildSections, so the keys match the tiles in
// content and order. Without Android and 4G there are 8 keys; Android alone adds volumeControl and
// btConnect, which makes 10.
QStringList ParamsConfigPage::sectionKeys(bool isAndroidDevice, bool isSupport4G) {
    QStringList keys;
    for (const Section& s : sections()) {
        if (isShown(s, isAndroidDevice, isSupport4G)) keys.append(QString::fromLatin1(s.key));
    }
    return keys;
}

void ParamsConfigPage::initState() {
    ParamsConfigViewModel& vm = viewModel();
    vm.setDevice(_device);
    // Assigning the unique_ptr destroys a controller the view model may still hold, so no second
    // one is left running.
    vm.rotateAnimController = std::make_unique<RotateAnimController>(previewStartPeriodMs);
    vm.rotateAnimController->startRepeating();
}

QWidget* ParamsConfigPage::build() {
    Panel* page = Theme::surface("paramsConfigSurface");
    auto* column = new QVBoxLayout(page);
    const int side = ScreenUtil::w(10);
    column->setContentsMargins(side, ScreenUtil::w(6), side, 0);
    column->setSpacing(ScreenUtil::w(6));
    column->addWidget(_buildHeader());
    column->addWidget(_buildSections(), 1);
    return page;
}

// The button callbacks hold the view model by shared pointer and do not touch the page. Without
// _onBack no arrow is made, and a null device gives an empty name.
QWidget* ParamsConfigPage::_buildHeader() {
    auto vm = viewModelPtr();
    const int gap = ScreenUtil::w(10);
    auto* lead = new QWidget;
    QHBoxLayout* row = ParamsParts::rowLayout(lead, gap);
    if (_onBack) {
        row->addWidget(Theme::iconButton("backArrow", "back", Icons::arrowBack(ScreenUtil::w(28), Theme::Color::text),
                                         _onBack, 40));
    }
    // The name is shown whole: the buttons go to a second line before it would run.
    MarqueeText* name = Theme::marquee(_device ? _device->name : QString(), Theme::Text::title, "deviceName");
    name->setMinimumWidth(ScreenUtil::w(60));
    row->addWidget(name, 1);

    auto* buttons = new QWidget;
    buttons->setObjectName("paramsHeaderButtons");
    QHBoxLayout* items = ParamsParts::rowLayout(buttons, gap);
    items->addWidget(Theme::pillButton("rebootButton", S::tr("rebootDevice"), [vm] { vm->reboot(); }));

    TapArea* refresh = Theme::pill("refreshButton");
    refresh->setOnTap([vm] { vm->refreshData(); });
    auto* inside = new QHBoxLayout(refresh);
    // Used for the inner margins and again, twice, in the fixed width below; the two must agree or
    // the label no longer fits.
    const int pad = ScreenUtil::w(14);
    inside->setContentsMargins(pad, 0, pad, 0);
    const QString refreshText = S::tr("refresh");
    // Only this inner widget is swapped between ring and label; the pill around it and its tap
    // handler stay.
    inside->addWidget(new ListenWidget(vm, ParamsConfigViewModel::isRefreshingDeviceId, [vm, refreshText]() -> QWidget* {
        if (vm->isRefreshingDevice.value()) {
            auto* ring = new RingSpinner(ScreenUtil::w(18), Theme::Color::text);
            ring->setObjectName("refreshRing");
            return ring;
        }
        QLabel* l = Theme::label(refreshText, Theme::Text::button, "refreshButtonText");
        l->setAlignment(Qt::AlignCenter);
        return l;
    }));
    // As wide as its label, also while the ring shows.
    refresh->setFixedWidth(QFontMetrics(Theme::font(Theme::Text::button)).horizontalAdvance(refreshText) + 2 * pad + 2);
    items->addWidget(refresh);

    // The width hint is taken after the arrow and the name were added to lead; measured earlier it
    // would leave them out.
    auto* header = new WrapRow(lead, lead->sizeHint().width(), buttons, gap, ScreenUtil::w(Theme::Size::barHeight));
    header->setObjectName("paramsHeader");
    return header;
}

QWidget* ParamsConfigPage::_buildSections() {
    ParamsConfigViewModel& vm = viewModel();
    auto* list = new QWidget;
    list->setObjectName("paramsSections");
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, ScreenUtil::w(6), ScreenUtil::w(Theme::Size::gap));
    column->setSpacing(ScreenUtil::w(10));

    const int iconSize = ScreenUtil::w(Theme::Size::icon);
    for (const Section& s : sections()) {
        // Both flags are read once per build, so a change in either shows up only when the
        // sections are built again.
        if (!isShown(s, vm.isAndroidDevice, vm.isSupport4G)) continue;
        const QString key = QString::fromLatin1(s.key);

        auto* title = new QWidget;
        QHBoxLayout* titleRow = ParamsParts::rowLayout(title, ScreenUtil::w(10));
        auto* icon = new QLabel;
        icon->setPixmap(s.icon(iconSize, Theme::Color::text));
        titleRow->addWidget(icon);
        titleRow->addWidget(Theme::label(S::tr(key), Theme::Text::section, "sectionTitle_" + key), 1);

        ExpandedTile::Options o;
        o.title = title;
        o.trailing = Icons::chevronRight(ScreenUtil::w(26), Theme::Color::text);
        o.trailingRotation = 90;
        // Calls the table's member pointer on this page. The content is built for closed tiles
        // too, so opening one does not call the builder.
        o.content = (this->*s.build)();
        o.contentGap = ScreenUtil::w(6);
        o.theme.headerColor = Theme::Color::raised;
        o.theme.headerRadius = ScreenUtil::w(Theme::Size::cardRadius);
        o.theme.headerPadding = QMargins(ScreenUtil::w(14), ScreenUtil::w(10), ScreenUtil::w(10), ScreenUtil::w(10));
        // The tile's open flag outlives the tile: a rebuild finds it as it was.
        o.controller = holder().state<ExpandedTileController>("tile:" + key, [] {
            // A section without a stored controller starts closed. The key includes the section's
            // own, so each tile keeps a separate flag.
            return std::make_shared<ExpandedTileController>(false);
        });
        auto* tile = new ExpandedTile(o);
        tile->setObjectName("section_" + key);
        column->addWidget(tile);
    }
    // Takes up the spare height, so that a few closed tiles stay together at the top.
    column->addStretch(1);

    QScrollArea* area = Theme::scrollArea(list, Qt::Vertical, "paramsScroll");
    keepScrollPosition(area, holder().state<ScrollMemory>("scroll", [] { return std::make_shared<ScrollMemory>(); }));
    return area;
}

// The static local is built on the first call and lives until the program ends, so the returned
// reference stays valid. The key serves as translation key, as part of the object names and as
// part of the holder key, so it must be unique and renaming it affects all three. The order of the
// entries is the order on the screen.
const QList<ParamsConfigPage::Section>& ParamsConfigPage::sections() {
    static const QList<Section> table = {
        {"deviceInfo", Icons::devices, &Page::_buildDeviceInfo, Shown::always},
        {"briControl", Icons::lightMode, &Page::_buildLight, Shown::always},
        {"volumeControl", Icons::volumeUp, &Page::_buildVolume, Shown::androidOnly},
        {"deviceControl", Icons::controlCamera, &Page::_buildControl, Shown::always},
        {"timingOpenClose", Icons::timer, &Page::_buildTimingOpenOff, Shown::always},
        {"screenControl", Icons::screenshotMonitor, &Page::_buildScreenXY, Shown::always},
        {"netSetting", Icons::networkCheck, &Page::_buildNetSetting, Shown::always},
        {"hotSpotSetting", Icons::wifiCalling, &Page::_build4GSpot, Shown::mobileDataOnly},
        {"rotatePlayInterval", Icons::cropRotate, &Page::_buildRotateSpeedAndPlayGap, Shown::always},
        {"btConnect", Icons::bluetooth, &Page::_buildBluetooth, Shown::androidOnly},
        {"maskSetting", Icons::bedtime, &Page::_buildMask, Shown::always},
    };
    return table;
}

bool ParamsConfigPage::isShown(const Section& s, bool isAndroidDevice, bool isSupport4G) {
    switch (s.shown) {
    case Shown::always: return true;
    case Shown::androidOnly: return isAndroidDevice;
    case Shown::mobileDataOnly: return isSupport4G;
    }
    // Reached only by a value outside the three enumerators; such a section is shown rather than
    // hidden.
    return true;
}
