/*
 * Builds the connect screen as four exchangeable views: the mode choice, the hotspot connect, the
 * network connect and the help. The outer ListenWidget follows the view model's page type and puts
 * up the matching view; the cards, the help link and the back button just set that type. Smaller
 * ListenWidgets inside the views follow the connect attempt, the found displays and the search, so
 * a new percent concerns its own corner and not the whole view. Taps go to the view model, and the
 * builders read its values afresh when they run.
 */
#include "pages/connectDevice/connect_device_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/image_widget.h"
#include "common/view/widget/ring_spinner.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using PageType = ConnectDeviceViewModel::PageType;

// The connect screen's own measures, in design units.
constexpr double kCardWidth = 440, kCardHeight = 110;
// connectButton uses these for both of its contents, so swapping the label for the spinner asks
// for the same size.
constexpr double kConnectWidth = 300, kConnectHeight = 50;
constexpr double kPickerWidth = 300, kSearchWidth = 110, kPickHeight = 44;
constexpr double kHelpPicture = 256, kStepBadge = 30;

// The layout makes content a child of the returned page. The page has no parent yet: whoever
// places it in a widget or layout takes it over.
QWidget* surface(QWidget* content, const QString& name) {
    Panel* page = Theme::surface(name);
    auto* column = new QVBoxLayout(page);
    const int m = ScreenUtil::w(Theme::Size::pageMargin);
    column->setContentsMargins(m, m, m, m);
    column->addWidget(content);
    return page;
}

// The width is fixed but the height is only a minimum, so a long translation of title or hint can
// make the card taller instead of being cut. The name also prefixes the names of the two texts:
// "netModeCard" gives "netModeCardTitle" and "netModeCardHint".
QWidget* modeCard(const QString& name, const QString& title, const QString& hint, std::function<void()> onTap) {
    TapArea* card = Theme::card(name, std::move(onTap));
    card->setFixedWidth(ScreenUtil::w(kCardWidth));
    card->setMinimumHeight(ScreenUtil::w(kCardHeight));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(ScreenUtil::w(24), ScreenUtil::w(18), ScreenUtil::w(24), ScreenUtil::w(18));
    column->setSpacing(ScreenUtil::w(8));
    column->addWidget(Theme::paragraph(title, Theme::Text::section, name + "Title"));
    column->addWidget(Theme::paragraph(hint, Theme::Text::hint, name + "Hint"));
    return card;
}
}  // namespace

ConnectDevicePage::ConnectDevicePage(QWidget* parent) : CommonWidget<ConnectDeviceViewModel>(parent) {
    setObjectName("connectDevicePage");
}

QWidget* ConnectDevicePage::build() {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, ConnectDeviceViewModel::pageTypeId, [this, vm]() -> QWidget* {
        // Without a default case the compiler can warn when a PageType value is added and not
        // handled here.
        switch (vm->pageType.value()) {
        case PageType::main: return buildMain();
        case PageType::normalMode: return buildNormalMode();
        case PageType::netMode: return buildNetMode();
        case PageType::help: return buildHelp();
        }
        // Reached only for a value outside the cases above; it gives the builder a result on that
        // path too.
        return buildMain();
    });
}

QWidget* ConnectDevicePage::backButton() {
    auto vm = viewModelPtr();
    // Leads to the main view from wherever it is used; there is no history of views.
    return Theme::backButton([vm] { vm->setPageType(PageType::main); });
}

// Shared by the hotspot and network views, which differ only in onTap and name. The builder
// captures both by value, because it runs again whenever the connecting state is announced, long
// after this method has returned.
QWidget* ConnectDevicePage::connectButton(std::function<void()> onTap, const QString& name) {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, ConnectDeviceViewModel::connectingDeviceId, [vm, onTap, name] {
        // Never disabled: a tap during an attempt is ignored by the view model.
        TapArea* button = Theme::pill(name, {.height = kConnectHeight, .width = kConnectWidth});
        button->setOnTap(onTap);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(ScreenUtil::w(12), 0, ScreenUtil::w(12), 0);
        if (vm->isConnectingDevice.value()) {
            auto* spinner = new RingSpinner(ScreenUtil::w(30), Theme::Color::text);
            spinner->setObjectName("connectSpinner");
            row->addWidget(spinner, 0, Qt::AlignCenter);
        } else {
            QLabel* label = Theme::label(S::tr("connectDevice"), Theme::Text::section, "connectLabel");
            label->setAlignment(Qt::AlignCenter);
            row->addWidget(label);
        }
        // The holder takes the full width of the column while the button keeps its own size in the
        // middle.
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button, 0, Qt::AlignCenter);
        return holder;
    });
}

QWidget* ConnectDevicePage::buildMain() {
    auto vm = viewModelPtr();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(30));

    TapArea* help = Theme::link("helpLink", S::tr("help"), [vm] { vm->setPageType(PageType::help); });
    // A designated initializer: the fields of the row's options that are not named here keep their
    // defaults.
    column->addWidget(Theme::titleRow(S::tr("chooseConnectMode"), {.trailing = help, .titleName = "chooseConnectMode"}));

    column->addWidget(modeCard("generalModeCard", S::tr("deviceGeneralMode"), S::tr("connectWifiFirst"),
                               [vm] { vm->setPageType(PageType::normalMode); }),
                      0, Qt::AlignHCenter);
    column->addWidget(modeCard("netModeCard", S::tr("netMode"), S::tr("connectWifiSecond"),
                               [vm] { vm->setPageType(PageType::netMode); }),
                      0, Qt::AlignHCenter);
    // Takes up the spare height, so title and cards stay together at the top.
    column->addStretch(1);
    return surface(content, "connectMainView");
}

QWidget* ConnectDevicePage::buildNormalMode() {
    auto vm = viewModelPtr();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(backButton(), 0, Qt::AlignLeft);
    column->addStretch(1);
    column->addWidget(connectButton([vm] { vm->connectDeviceByWifiSpot(); }, "wifiSpotConnectButton"));
    // With the stretch of 1 above, the spare height is split 1 to 2: of 300 free pixels, 100 lie
    // above the button and 200 below, which puts it a little over the middle.
    column->addStretch(2);
    return surface(content, "connectNormalView");
}

QWidget* ConnectDevicePage::buildNetMode() {
    auto vm = viewModelPtr();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(30));
    column->addWidget(backButton(), 0, Qt::AlignLeft);
    column->addStretch(1);

    auto* pickRow = new QWidget;
    auto* row = new QHBoxLayout(pickRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(16));
    row->addStretch(1);
    // Follows two ids, because a new list changes the entries and a new choice changes the text
    // shown on the closed picker.
    auto* picker = new ListenWidget(
        vm, QStringList{ConnectDeviceViewModel::netDeviceListId, ConnectDeviceViewModel::selectedNetDeviceIndexId},
        [vm] {
            QStringList entries;
            for (const DeviceInfo& d : vm->netDeviceList.value()) entries << ConnectDeviceViewModel::entryText(d);
            // Empty when there is no display to show; the picker then carries the search prompt in
            // place of a name.
            const auto shown = vm->shownNetDevice();
            DropDownPicker::Style style = Theme::pickerStyle();
            style.height = ScreenUtil::w(kPickHeight);
            auto* p = new DropDownPicker(shown ? ConnectDeviceViewModel::entryText(*shown) : S::tr("searchDevice"),
                                         entries, style);
            p->setObjectName("netDevicePicker");
            p->setOnChosen([vm](int index, const QString&) {
                // The entries are a copy taken when the picker was built, so the index is checked
                // against the list as it is at the moment of choosing.
                if (index >= 0 && index < vm->netDeviceList.value().size()) vm->setSelectedNetDeviceIndex(index);
            });
            return p;
        });
    // A fixed width keeps the row from shifting when display names of different lengths are shown.
    picker->setFixedWidth(ScreenUtil::w(kPickerWidth));
    row->addWidget(picker);
    auto* search = new ListenWidget(
        vm, QStringList{ConnectDeviceViewModel::searchingNetDeviceId, ConnectDeviceViewModel::searchNetDeviceProgressId},
        [vm]() -> QWidget* {
            // The button is replaced while a search runs, so no second search can be started from
            // here until the state changes back.
            if (vm->isSearchingNetDevice.value()) {
                auto* box = new QWidget;
                box->setObjectName("searchProgress");
                auto* l = new QHBoxLayout(box);
                l->setContentsMargins(0, 0, 0, 0);
                l->setSpacing(ScreenUtil::w(8));
                l->addWidget(new RingSpinner(ScreenUtil::w(28), Theme::Color::accent));
                l->addWidget(Theme::label(QString::number(vm->searchNetDeviceProgress.value()) + "%", Theme::Text::body,
                                          "searchPercent"));
                return box;
            }
            TapArea* b = Theme::pillButton("searchButton", S::tr("search"), [vm] { vm->searchNetDevice(); },
                                           {.height = kPickHeight});
            b->setMinimumWidth(ScreenUtil::w(kSearchWidth));
            return b;
        });
    // Set on the holder as well as on the button: the spinner with its percent is given at least
    // the button's width, and the picker beside it does not move when the two are exchanged.
    search->setMinimumWidth(ScreenUtil::w(kSearchWidth));
    row->addWidget(search);
    // With the equal stretch at the start, this centres picker and search button as one group.
    row->addStretch(1);
    column->addWidget(pickRow);
    column->addWidget(connectButton([vm] { vm->connectDeviceByNet(); }, "netConnectButton"));
    column->addStretch(2);
    return surface(content, "connectNetView");
}

// The back button is part of the scrolled content, so it moves out of sight with the rest when the
// help is scrolled down.
QWidget* ConnectDevicePage::buildHelp() {
    auto* content = new QWidget;
    content->setObjectName("connectHelpContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(Theme::Size::gap));
    column->addWidget(backButton(), 0, Qt::AlignLeft);
    QLabel* heading = Theme::paragraph(S::tr("getCurrentMode"), Theme::Text::title, "getCurrentMode");
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addWidget(new ImageWidget("assets/images/ic_connect_help.png", ScreenUtil::w(kHelpPicture),
                                      ScreenUtil::w(kHelpPicture)),
                      0, Qt::AlignHCenter);
    // Each key serves twice: S::tr looks up the text to show, and the key itself becomes the name
    // of the paragraph. The order here is the order of the numbers on the badges.
    const QStringList steps = {"longPressButton", "lightColorRelatedMode", "helpTip1", "helpTip2"};
    for (int i = 0; i < steps.size(); ++i) {
        auto* step = new QWidget;
        auto* row = new QHBoxLayout(step);
        row->setContentsMargins(ScreenUtil::w(20), 0, ScreenUtil::w(20), 0);
        row->setSpacing(ScreenUtil::w(14));
        const int d = ScreenUtil::w(kStepBadge);
        // Names and numbers count from 1 while the loop counts from 0: i = 0 gives "stepBadge_1"
        // with the number 1. The radius is half the side, 15 of 30, which rounds the square into a
        // disc.
        Panel* badge = Theme::panel(QStringLiteral("stepBadge_%1").arg(i + 1), Theme::Color::badge, kStepBadge / 2);
        badge->setFixedSize(d, d);
        auto* badgeLayout = new QHBoxLayout(badge);
        badgeLayout->setContentsMargins(0, 0, 0, 0);
        QLabel* number = Theme::label(QString::number(i + 1), Theme::Text::badge);
        number->setAlignment(Qt::AlignCenter);
        badgeLayout->addWidget(number);
        // Held at the top, so the number stays beside the first line when the text wraps.
        row->addWidget(badge, 0, Qt::AlignTop);
        // The stretch of 1 gives the text all the width that the badge leaves.
        row->addWidget(Theme::paragraph(S::tr(steps[i]), Theme::Text::body, steps[i]), 1);
        column->addWidget(step);
    }
    column->addStretch(1);
    // Scrolls vertically, as the picture and four wrapped steps can be taller than the window.
    return surface(Theme::scrollArea(content, Qt::Vertical, "connectHelpScroll"), "connectHelpView");
}
