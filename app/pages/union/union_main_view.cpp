#include "pages/union/union_main_view.h"

#include "common/mvvm/listen_widget.h"
#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/flow_layout.h"
#include "common/view/widget/icons.h"
#include "common/view/widget/ring_spinner.h"
#include "common/view/widget/tap_area.h"
#include "pages/paramsConfig/params_section_parts.h"
#include "pages/playList/play_list_controls.h"
#include "pages/union/union_menu_layer.h"
#include "pages/union/union_menus.h"
#include "pages/union/union_page_grid.h"
#include "pages/union/union_view_model.h"
#include "pages/union/union_widgets.h"
#include "utils/screen_util.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using S = StringExtension;
using Vm = std::shared_ptr<UnionViewModel>;
namespace C = Theme::Color;

constexpr double kControlGap = 20;  // design units, across and between lines
constexpr Theme::TextStyle kButtonText{15, true, C::text};
constexpr Theme::TextStyle kAdvice{13, true, C::danger};
constexpr double kRing = 15;

Theme::PillStyle buttonStyle() { return {Theme::PillKind::primary, Theme::Size::controlHeight, 0, kButtonText}; }

// `key` is both the translation key and the end of the object name, so changing it changes the
// text and breaks lookups by name such as the one in updateIpButton.
TapArea* button(const QString& key, std::function<void()> onTap) {
    return Theme::pillButton("unionMain_" + key, S::tr(key), std::move(onTap), buttonStyle());
}

// A menu button: the menu hangs under where the button is when it is pressed.
TapArea* menuButton(const Vm& vm, UnionMenu menu) {
    // The button starts without an action because its handler needs the finished button to
    // measure. The handler holds it through a QPointer, which turns null if the button is
    // destroyed.
    TapArea* b = button(UnionMenus::buttonKey(menu), {});
    QPointer<TapArea> guard(b);
    b->setOnTap([vm, menu, guard] {
        QWidget* host = guard ? UnionMenuLayer::overlayHost(guard) : nullptr;
        if (!host) return;
        // The button's top-left corner goes through global coordinates into those of the overlay
        // host, since UnionMenuLayer places its boxes in that same host. Measuring at the press
        // keeps the anchor right after the controls have wrapped or the window has been resized.
        const QPoint at = host->mapFromGlobal(guard->mapToGlobal(QPoint(0, 0)));
        vm->showMenu(menu, at.x(), at.y(), guard->width());
    });
    return b;
}

// "updateIp": while an update runs, a ring in place of the text, at the same size.
QWidget* updateIpButton(const Vm& vm) {
    return new ListenWidget(vm, UnionViewModel::isUpdatingIpId, [vm] {
        TapArea* b = button("updateIp", [vm] { vm->updateDeviceIp(); });
        // The width is fixed while the text still shows. Hiding the label first would shrink the
        // size hint, and the button would jump when the ring replaces the text.
        b->setFixedWidth(b->sizeHint().width());
        if (vm->isUpdatingIp.value()) {
            if (auto* text = b->findChild<QLabel*>("unionMain_updateIpText")) text->hide();
            auto* ring = new RingSpinner(ScreenUtil::w(kRing), C::text);
            ring->setObjectName("unionUpdateIpRing");
            b->layout()->addWidget(ring);
            b->layout()->setAlignment(ring, Qt::AlignCenter);
        }
        return b;
    });
}

QWidget* header(const Vm& vm) {
    QLabel* title = Theme::label(S::tr("scs"), Theme::Text::title, "unionMainTitle");
    TapArea* back = Theme::iconButton("backArrow", "back", Icons::arrowBack(ScreenUtil::w(28), C::text),
                                      [vm] { vm->setUnionPageType(UnionPageType::add); }, 40);
    QWidget* row = UnionWidgets::titleLine(title, back, Qt::AlignLeft);
    row->setObjectName("unionMainHeader");
    row->setFixedHeight(ScreenUtil::w(Theme::Size::barHeight));
    return row;
}

QWidget* controls(const Vm& vm) {
    auto* area = new QWidget;
    area->setObjectName("unionControls");
    const int gap = ScreenUtil::w(kControlGap);
    auto* flow = new FlowLayout(gap, gap, area);
    // A new switch is made from deviceRunning on each build, so it shows the view model's state. A
    // tap passes on the wanted state and leaves the rest to setDeviceRun.
    flow->addWidget(new ListenWidget(vm, UnionViewModel::deviceRunStatusId, [vm] {
        auto* s = new RunSwitch(vm->deviceRunning.value(), [vm](bool wanted) { vm->setDeviceRun(wanted, true); });
        s->setObjectName("unionRunSwitch");
        return s;
    }));
    // The argument true asks for editing; the list view's add button calls the same method without
    // it.
    flow->addWidget(button("edit", [vm] { vm->addOrEditUnionData(true); }));
    flow->addWidget(menuButton(vm, UnionMenu::upload));
    flow->addWidget(button("clearVideos", [vm] { vm->clearAllVideo(); }));
    flow->addWidget(button("deleteVideo", [vm] { vm->deleteVideo(); }));
    flow->addWidget(menuButton(vm, UnionMenu::background));
    flow->addWidget(menuButton(vm, UnionMenu::screenCorrect));
    flow->addWidget(menuButton(vm, UnionMenu::mask));
    flow->addWidget(updateIpButton(vm));
    flow->addWidget(button("tutorial", [vm] { vm->showGuide(); }));
    return area;
}

// The circles follow the open layout in place (a new address, a saved edit): the
// grid keeps where it was scrolled to.
QWidget* grid(const Vm& vm) {
    const auto hostName = [vm] { return vm->masterDevice ? vm->masterDevice->wifiName : QString(); };
    const UnionPageGrid::OnTap onTap = [vm](const UnionPageGrid::Hit& hit) {
        vm->showCellPage(hit.cell.device, hit.gear ? UnionPageType::paramsConfig : UnionPageType::playList);
    };
    auto* circles = new UnionPageGrid(vm->currentUnionDataModel.value(), hostName(), onTap);
    ParamsParts::follow(vm, {UnionViewModel::currentUnionDataModelId}, circles, [vm, circles, hostName] {
        circles->setUnionLayout(vm->currentUnionDataModel.value(), hostName());
    });
    return UnionWidgets::gridArea(circles);
}
}  // namespace

namespace UnionMainView {

QWidget* build(const Vm& vm) {
    Panel* view = Theme::surface("unionMainView");
    auto* column = new QVBoxLayout(view);
    const int margin = ScreenUtil::w(Theme::Size::pageMargin);
    column->setContentsMargins(margin, ScreenUtil::w(10), margin, margin);
    column->setSpacing(ScreenUtil::w(12));
    column->addWidget(header(vm));
    column->addWidget(controls(vm));
    column->addWidget(Theme::paragraph(S::tr("ipTip"), kAdvice, "unionIpTip"));
    column->addWidget(Theme::rule());
    QWidget* circles = grid(vm);
    // The grid is the one part with stretch, so it takes the height the header, controls and
    // advice leave.
    column->addWidget(circles, 1);
    return view;
}

}  // namespace UnionMainView
