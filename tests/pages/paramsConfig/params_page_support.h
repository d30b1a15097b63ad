#pragma once
// The parameter page in a window, over a fake display on loopback sockets, with
// the gestures a user makes on its controls.

#include "common/view/widget/drop_down_picker.h"
#include "common/view/widget/expanded_tile.h"
#include "common/view/widget/soft_switch.h"
#include "common/view/widget/tap_area.h"
#include "common/view/widget/time_of_day_picker.h"
#include "common/view/widget/value_slider.h"
#include "pages/paramsConfig/params_config_page.h"
#include "params_support.h"
#include "widget/slider/round_slider/round_slider.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

namespace params_test {

// Every key the page shows, besides those of the view model.
inline QStringList pageKeys() {
    QStringList k = keys();
    k << "deviceInfo" << "briControl" << "volumeControl" << "deviceControl" << "timingOpenClose" << "screenControl"
      << "netSetting" << "hotSpotSetting" << "rotatePlayInterval" << "btConnect" << "maskSetting" << "currentState"
      << "materDevice" << "followDevice" << "coreVersion" << "baseVersion" << "fpgaVersion" << "sdAvailable"
      << "connectServer" << "startSwitch" << "breathingSwitch" << "remoteSwitch" << "timingSetting" << "timedStartup"
      << "timedShutdown" << "angleControl" << "cloudServerUrl" << "configWifi" << "plzInputWifi" << "plzInputPassword"
      << "setWifi" << "backToGeneralMode" << "generalMode" << "deviceHotspot" << "hotspotName" << "hotspotPassword"
      << "plzInputHotspotPassword" << "videoPlayGap" << "rotateSpeed" << "bluetoothList" << "rescan" << "maskMode"
      << "pureWhiteBg" << "innerDiameterLength" << "blurLength" << "topMask" << "bottomMask" << "leftMask"
      << "rightMask" << "topMaskAngle" << "topMaskDistance" << "bottomMaskAngle" << "bottomMaskDistance"
      << "leftMaskAngle" << "leftMaskDistance" << "rightMaskAngle" << "rightMaskDistance" << "refresh";
    return k;
}

// The page of one fake display, filling a 900 x 1000 window.
class PageBench {
public:
    explicit PageBench(const QString& name = Bench::androidName,
                       const std::function<void(fake::FakeDisplayState&)>& prepare = {},
                       std::function<void()> onBack = {})
        : bench(name, prepare) {
        loadKeyTable(pageKeys());
        bench.window.resize(900, 1000);
        auto* layout = new QVBoxLayout(&bench.window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ParamsConfigPage(bench.device, std::move(onBack));
        layout->addWidget(page);
        page->mount();
        bench.window.show();
    }
    ~PageBench() { delete page.data(); }

    ParamsConfigViewModel& vm() { return page->viewModel(); }
    // Waits until the first (or a later) refresh has been answered.
    bool loaded() {
        const bool done = bench.settle() && !vm().isRefreshingDevice.value();
        turn();  // the last answer's redraw
        return done;
    }

    template <class W = QWidget>
    W* find(const QString& name) const {
        return page->findChild<W*>(name);
    }
    ExpandedTile* tile(const QString& key) const { return find<ExpandedTile>("section_" + key); }
    // Opens a section and waits until its content stands at full height.
    bool open(const QString& key) {
        ExpandedTile* t = tile(key);
        if (!t) return false;
        if (!t->isExpanded()) QTest::mouseClick(t->header(), Qt::LeftButton);
        return waitUntil([t] { return t->isExpanded() && !t->isAnimating(); });
    }
    // Scrolls the page so that `w` is in view.
    void reveal(QWidget* w) {
        auto* area = find<QScrollArea>("paramsScroll");
        area->ensureWidgetVisible(w, 0, 0);
        turn();
    }

    // Real mouse gestures through the window, as a user makes them.
    QPoint inWindow(QWidget* w, QPoint at) const { return w->mapTo(&bench.window, at); }
    void press(QWidget* w, QPoint at) {
        QTest::mousePress(bench.window.windowHandle(), Qt::LeftButton, {}, inWindow(w, at));
    }
    void moveTo(QWidget* w, QPoint at) { QTest::mouseMove(bench.window.windowHandle(), inWindow(w, at)); }
    void release(QWidget* w, QPoint at) {
        QTest::mouseRelease(bench.window.windowHandle(), Qt::LeftButton, {}, inWindow(w, at));
    }
    // Presses `slider` at the place of `from`, drags over `to`'s and lets go there.
    void drag(ValueSlider* slider, int from, int to) {
        reveal(slider);
        const auto at = [slider](int v) {
            const int along = slider->positionOf(v);
            return slider->orientation() == Qt::Horizontal ? QPoint(along, slider->height() / 2)
                                                           : QPoint(slider->width() / 2, along);
        };
        press(slider, at(from));
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) moveTo(slider, at(from + (to - from) * i / steps));
        release(slider, at(to));
        turn();
    }
    // Chooses the entry with `text` in a drop-down picker.
    static bool choose(DropDownPicker* picker, const QString& text) {
        if (!picker) return false;
        for (QAction* a : picker->menu()->actions()) {
            if (a->text() == text) {
                a->trigger();
                return true;
            }
        }
        return false;
    }

    Bench bench;
    QPointer<ParamsConfigPage> page;
};

}  // namespace params_test
