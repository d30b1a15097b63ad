// The parameter page in the program's real window, opened from Home for a connected
// fake display, with every section open: pictures in Chinese, English and Russian of
// an Android-based 4G display and a plain one. Every text must fit its place and
// nothing may stick out of the page; each picture shows the dark look, the header
// above the sections and the sections in their order.
#include "common/mvvm/navigator.h"
#include "device/device_manager.h"
#include "fake_display.h"
#include "pages/paramsConfig/params_config_page.h"
#include "pages/screenshot_support.h"
#include "params_support.h"
#include "widget/slider/round_slider/round_slider.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace testing_support;

namespace {

// For each language shoot() goes through the two displays: openPage links a new fake display and
// waits until the page is quiet, openAll unfolds the sections, expectFits measures them, and the
// scrolling loop takes the pictures. The order matters, since measuring a page that is still
// loading or unfolding would give sizes that do not last.
class ParamsPageScreenshotTest : public ScreenshotFixture {
protected:
    // The manager lets go of its devices before the fake display they are linked to is destroyed,
    // and the base class cleans up last.
    void TearDown() override {
        DeviceManager::instance().releaseAllDevice();
        display.reset();
        DeviceLinkConfig::resetCurrent();
        ScreenshotFixture::TearDown();
    }

    // Connects a fake display called `name` and opens its page from Home's menu.
    ParamsConfigPage* openPage(const QString& name) {
        // Assigning `display` below destroys the previous fake, so the devices linked to it are
        // released first.
        DeviceManager::instance().releaseAllDevice();
        // Values away from zero, so that the labels are measured with real digits: moveX 100 shows
        // as X 28, moveY 150 as Y 22, angle 330 as 30 and topMaskAngle 600 as 88.
        display = params_test::startDisplay(name, [](fake::FakeDisplayState& s) {
            s.deviceRole = 1;
            s.timingState = 1;
            s.openTime = "07:30:00";
            s.closeTime = "22:15:00";
            s.hotspotState = 1;
            s.bluetooth = {{"Living room speaker", "11:22:33:44:55:66"}, {"Headset", "AA:BB:CC:DD:EE:FF"}};
            s.moveX = 100;
            s.moveY = 150;
            s.angle = 330;
            s.topMaskAngle = 600;
        });
        auto device = params_test::linkTo(*display, name, 3000);
        vm->setDevice(device);
        vm->gotoParamsConfigPage();
        ParamsConfigPage* page = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void. On a timeout the method returns null, which shoot() asserts on.
        EXPECT_TRUE(waitUntil([&] {
            // (The page class has no meta-object of its own: find it by name.)
            page = nullptr;
            for (QWidget* w : root->findChildren<QWidget*>("paramsConfigPage")) {
                auto* p = dynamic_cast<ParamsConfigPage*>(w);
                // Comparing the device and skipping embedded pages makes sure that this is the
                // page just opened, not one left from the display before.
                if (p && p->device() == device && !p->embedded() && p->isVisible() && p->hasState()) page = p;
            }
            return page != nullptr;
        }));
        if (!page) return nullptr;
        // Waits for the traffic to end: a report that came later could change texts between the
        // measuring and the picture.
        EXPECT_TRUE(waitUntil([&] {
            return device->isConnected && device->pendingCommands().isEmpty() && device->waitingRequests() == 0 &&
                   !page->viewModel().isRefreshingDevice.value();
        }, 10000));
        return page;
    }

    static void openAll(ParamsConfigPage* page) {
        for (ExpandedTile* t : page->findChildren<ExpandedTile*>()) {
            // toggle() would close a section that is already open, so only the closed ones get it.
            if (!t->isExpanded()) t->controller()->toggle();
        }
        ASSERT_TRUE(waitUntil([page] {
            for (ExpandedTile* t : page->findChildren<ExpandedTile*>()) {
                if (t->isAnimating() || !t->isExpanded()) return false;
            }
            return true;
        }));
        turn();
    }

    // Every visible text shows whole, and the sections fit the page's width.
    static void expectFits(ParamsConfigPage* page) {
        auto* area = page->findChild<QScrollArea*>("paramsScroll");
        ASSERT_NE(area, nullptr);
        QWidget* list = area->widget();
        EXPECT_LE(list->width(), area->viewport()->width()) << "the sections are wider than the page";
        for (QWidget* w : list->findChildren<QWidget*>()) {
            // isVisibleTo(list) leaves out what is hidden within the list, but does not depend on
            // whether the list itself is on screen.
            if (!w->isVisibleTo(list)) continue;
            const QRect r(w->mapTo(list, QPoint(0, 0)), w->size());
            // QRect::right() is left + width - 1: a child at 0 that is 300 wide has its right edge
            // at 299.
            EXPECT_LE(r.right(), list->width()) << w->metaObject()->className() << " "
                                                << w->objectName().toStdString() << " sticks out on the right";
        }
        for (QLabel* l : page->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(page) || l->text().isEmpty()) continue;
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << "cut: " << l->text().toStdString() << " (" << l->objectName().toStdString() << ")";
        }
    }

    void shoot(const QString& language) {
        // The sections common to both displays, top to bottom. The android4g row is written out in
        // full, because its volume section stands between two of these and appending could not put
        // it there.
        const QStringList always{"section_deviceInfo", "section_briControl", "section_deviceControl",
                                 "section_timingOpenClose", "section_screenControl", "section_netSetting"};
        const struct {
            QString name;
            const char* tag;
            QStringList sections;
        } displays[] = {
            {params_test::mobileAndroidName, "android4g",
             {"section_deviceInfo", "section_briControl", "section_volumeControl", "section_deviceControl",
              "section_timingOpenClose", "section_screenControl", "section_netSetting", "section_hotSpotSetting",
              "section_rotatePlayInterval", "section_btConnect", "section_maskSetting"}},
            {params_test::Bench::plainName, "plain", always + QStringList{"section_rotatePlayInterval", "section_maskSetting"}},
        };
        for (const auto& d : displays) {
            SCOPED_TRACE(d.tag);
            ParamsConfigPage* page = openPage(d.name);
            ASSERT_NE(page, nullptr);
            openAll(page);
            auto* dial = page->findChild<RoundSlider*>("roundSlider");
            ASSERT_NE(dial, nullptr);
            // The dial turns towards the reported angle; a picture taken earlier would catch it on
            // the way.
            ASSERT_TRUE(waitUntil([dial] { return !dial->isAnimating(); }, 5000));
            expectFits(page);
            // The window, then again after each further screenful of sections.
            QScrollBar* bar = page->findChild<QScrollArea*>("paramsScroll")->verticalScrollBar();
            for (int part = 1;; ++part) {
                QImage shot;
                const QString name = QStringLiteral("params_%1_%2_%3").arg(d.tag, language).arg(part);
                ASSERT_NO_FATAL_FAILURE(saveWindow(name, shot));
                expectHomeLook(shot, name);
                expectPlaced(window(), {"deviceName", "rebootButton", "refreshButton"}, Order::reading, name.toStdString());
                expectPlaced(window(), {"paramsHeader", "paramsScroll"}, Order::down, name.toStdString());
                expectPlaced(window(), d.sections, Order::down, name.toStdString(), true);
                expectGround(shot, window(), "paramsHeader", Theme::Color::surface, name.toStdString());
                // Tested after the picture, so a page that needs no scrolling still gets one.
                // setValue stops at the maximum, so the last step may be shorter: with a maximum
                // of 1000 and a page step of 600 the pictures are taken at 0, 600 and 1000.
                if (bar->value() >= bar->maximum()) break;
                bar->setValue(bar->value() + bar->pageStep());
                turn();
            }
        }
    }

    // Replaced by every openPage call; the linked device talks to it, so it has to live as long as
    // that link.
    std::unique_ptr<fake::FakeDisplay> display;
};

}  // namespace

TEST_F(ParamsPageScreenshotTest, PageInChineseEnglishAndRussian) {
    ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
    inChineseEnglishAndRussian([this](const QString& language) { shoot(language); });
}
