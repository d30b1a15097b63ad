#include "pages/connectDevice/connect_device_page.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/image_widget.h"
#include "common/view/widget/marquee_text.h"
#include "common/view/widget/ring_spinner.h"
#include "common/view/widget/tap_area.h"
#include "utils/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using PageType = ConnectDeviceViewModel::PageType;

QLabel* text(const QString& value, int sp, const QString& color = "FFFFFF", bool bold = false) {
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#%1;font-size:%2px;%3background:transparent;")
                             .arg(color)
                             .arg(ScreenUtil::sp(sp))
                             .arg(bold ? "font-weight:bold;" : ""));
    return label;
}

QWidget* surface(QWidget* content, const QString& name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("QWidget#%1{background:#303344;}").arg(name));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ScreenUtil::w(30), ScreenUtil::w(30), ScreenUtil::w(30), ScreenUtil::w(30));
    column->addWidget(content);
    return page;
}

TapArea* pill(const QString& name, const QColor& color, int width, int height) {
    auto* b = new TapArea;
    b->setObjectName(name);
    b->setBackground(color);
    b->setRadius(height / 2);
    b->setFixedSize(width, height);
    return b;
}

QWidget* modeCard(const QString& name, const QString& title, const QString& hint, std::function<void()> onTap) {
    auto* card = new TapArea(std::move(onTap));
    card->setObjectName(name);
    card->setBackground(S::color("40445F"));
    card->setRadius(ScreenUtil::w(12));
    card->setFixedWidth(ScreenUtil::w(440));
    card->setMinimumHeight(ScreenUtil::w(110));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(ScreenUtil::w(24), ScreenUtil::w(18), ScreenUtil::w(24), ScreenUtil::w(18));
    column->setSpacing(ScreenUtil::w(8));
    auto* t = text(title, 20, "FFFFFF", true);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = text(hint, 14, "B8BCD0");
    h->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(t);
    column->addWidget(h);
    return card;
}
}  // namespace

ConnectDevicePage::ConnectDevicePage(QWidget* parent) : CommonWidget<ConnectDeviceViewModel>(parent) {
    setObjectName("connectDevicePage");
}

QWidget* ConnectDevicePage::build() {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, ConnectDeviceViewModel::pageTypeId, [this, vm]() -> QWidget* {
        switch (vm->pageType.value()) {
        case PageType::main: return buildMain();
        case PageType::normalMode: return buildNormalMode();
        case PageType::netMode: return buildNetMode();
        case PageType::help: return buildHelp();
        }
        return buildMain();
    });
}

QWidget* ConnectDevicePage::backButton() {
    auto vm = viewModelPtr();
    auto* back = new TapArea([vm] { vm->setPageType(PageType::main); });
    back->setObjectName("backButton");
    back->setRadius(ScreenUtil::w(6));
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(ScreenUtil::w(4), ScreenUtil::w(4), ScreenUtil::w(10), ScreenUtil::w(4));
    row->setSpacing(ScreenUtil::w(4));
    auto* icon = new QLabel;
    icon->setPixmap(Icons::arrowBack(ScreenUtil::w(26), Qt::white));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* label = text(S::tr("back"), 17, "FFFFFF");
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return back;
}

QWidget* ConnectDevicePage::connectButton(std::function<void()> onTap, const QString& name) {
    auto vm = viewModelPtr();
    return new ListenWidget(vm, ConnectDeviceViewModel::connectingDeviceId, [vm, onTap, name] {
        // Never disabled: a tap during an attempt is ignored by the view model.
        TapArea* button = pill(name, S::color("329CFF"), ScreenUtil::w(300), ScreenUtil::w(50));
        button->setOnTap(onTap);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 0, 0);
        if (vm->isConnectingDevice.value()) {
            auto* spinner = new RingSpinner(ScreenUtil::w(30), Qt::white);
            spinner->setObjectName("connectSpinner");
            row->addWidget(spinner, 0, Qt::AlignCenter);
        } else {
            auto* label = text(S::tr("connectDevice"), 18, "FFFFFF", true);
            label->setObjectName("connectLabel");
            label->setWordWrap(false);
            label->setAlignment(Qt::AlignCenter);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(label);
        }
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

    auto* titleRow = new QWidget;
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ScreenUtil::w(16));
    auto* title = new MarqueeText(S::tr("chooseConnectMode"));
    title->setObjectName("chooseConnectMode");
    QFont f = title->font();
    f.setPixelSize(ScreenUtil::sp(22));
    f.setBold(true);
    title->setFont(f);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    auto* help = new TapArea([vm] { vm->setPageType(PageType::help); });
    help->setObjectName("helpLink");
    auto* helpLayout = new QHBoxLayout(help);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    auto* helpText = text(S::tr("help"), 16, "329CFF");
    helpText->setWordWrap(false);
    helpText->setStyleSheet(helpText->styleSheet() + "text-decoration:underline;");
    helpText->setAttribute(Qt::WA_TransparentForMouseEvents);
    helpLayout->addWidget(helpText);
    row->addWidget(help, 0);
    column->addWidget(titleRow);

    column->addWidget(modeCard("generalModeCard", S::tr("deviceGeneralMode"), S::tr("connectWifiFirst"),
                               [vm] { vm->setPageType(PageType::normalMode); }),
                      0, Qt::AlignHCenter);
    column->addWidget(modeCard("netModeCard", S::tr("netMode"), S::tr("connectWifiSecond"),
                               [vm] { vm->setPageType(PageType::netMode); }),
                      0, Qt::AlignHCenter);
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
    auto* picker = new ListenWidget(
        vm, QStringList{ConnectDeviceViewModel::netDeviceListId, ConnectDeviceViewModel::selectedNetDeviceIndexId},
        [vm] {
            QStringList names;
            for (const DeviceInfo& d : vm->netDeviceList.value()) names << d.wifiName;
            const auto shown = vm->shownNetDevice();
            DropDownPicker::Style style;
            style.fontPx = ScreenUtil::sp(16);
            style.height = ScreenUtil::w(44);
            style.radius = ScreenUtil::w(8);
            auto* p = new DropDownPicker(shown ? shown->wifiName : S::tr("searchDevice"), names, style);
            p->setObjectName("netDevicePicker");
            p->setOnChosen([vm](int, const QString& name) {
                const QList<DeviceInfo>& list = vm->netDeviceList.value();
                for (int i = 0; i < list.size(); ++i) {
                    if (list[i].wifiName == name) {
                        vm->setSelectedNetDeviceIndex(i);
                        return;
                    }
                }
            });
            return p;
        });
    picker->setFixedWidth(ScreenUtil::w(300));
    row->addWidget(picker);
    auto* search = new ListenWidget(
        vm, QStringList{ConnectDeviceViewModel::searchingNetDeviceId, ConnectDeviceViewModel::searchNetDeviceProgressId},
        [vm]() -> QWidget* {
            if (vm->isSearchingNetDevice.value()) {
                auto* box = new QWidget;
                box->setObjectName("searchProgress");
                auto* l = new QHBoxLayout(box);
                l->setContentsMargins(0, 0, 0, 0);
                l->setSpacing(ScreenUtil::w(8));
                l->addWidget(new RingSpinner(ScreenUtil::w(28), S::color("329CFF")));
                auto* percent = text(QString::number(vm->searchNetDeviceProgress.value()) + "%", 16, "FFFFFF");
                percent->setObjectName("searchPercent");
                percent->setWordWrap(false);
                l->addWidget(percent);
                return box;
            }
            TapArea* b = pill("searchButton", S::color("329CFF"), ScreenUtil::w(110), ScreenUtil::w(44));
            b->setMinimumWidth(ScreenUtil::w(110));
            b->setMaximumWidth(QWIDGETSIZE_MAX);
            b->setOnTap([vm] { vm->searchNetDevice(); });
            auto* l = new QHBoxLayout(b);
            l->setContentsMargins(ScreenUtil::w(16), 0, ScreenUtil::w(16), 0);
            auto* label = text(S::tr("search"), 16, "FFFFFF", true);
            label->setWordWrap(false);
            label->setAlignment(Qt::AlignCenter);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->addWidget(label);
            return b;
        });
    search->setMinimumWidth(ScreenUtil::w(110));
    row->addWidget(search);
    row->addStretch(1);
    column->addWidget(pickRow);
    column->addWidget(connectButton([vm] { vm->connectDeviceByNet(); }, "netConnectButton"));
    column->addStretch(2);
    return surface(content, "connectNetView");
}

QWidget* ConnectDevicePage::buildHelp() {
    auto* content = new QWidget;
    content->setObjectName("connectHelpContent");
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet("QWidget#connectHelpContent{background:#303344;}");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ScreenUtil::w(20));
    column->addWidget(backButton(), 0, Qt::AlignLeft);
    auto* heading = text(S::tr("getCurrentMode"), 22, "FFFFFF", true);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addWidget(new ImageWidget("assets/images/ic_connect_help.png", ScreenUtil::w(256), ScreenUtil::w(256)), 0,
                      Qt::AlignHCenter);
    const QStringList steps = {"longPressButton", "lightColorRelatedMode", "helpTip1", "helpTip2"};
    for (int i = 0; i < steps.size(); ++i) {
        auto* step = new QWidget;
        auto* row = new QHBoxLayout(step);
        row->setContentsMargins(ScreenUtil::w(20), 0, ScreenUtil::w(20), 0);
        row->setSpacing(ScreenUtil::w(14));
        const int d = ScreenUtil::w(30);
        auto* number = new QLabel(QString::number(i + 1));
        number->setFixedSize(d, d);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("background:black;color:white;border-radius:%1px;font-size:%2px;font-weight:bold;")
                                  .arg(d / 2)
                                  .arg(ScreenUtil::sp(15)));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* label = text(S::tr(steps[i]), 16, "FFFFFF");
        label->setObjectName(steps[i]);
        row->addWidget(label, 1);
        column->addWidget(step);
    }
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return surface(scroll, "connectHelpView");
}
