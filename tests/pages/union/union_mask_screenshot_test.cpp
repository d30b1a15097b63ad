// Shows the union's mask menu and the progress dialogs of "maskSetting" and of the
// one-key reset half way through, in Chinese, English and Russian, and checks what
// each picture shows: the menu's entries by their keys under the mask button, the
// dialog's rows in the layout's order with their colours. The program's real
// start-up, fake displays on loopback, and the engine's clock and the pauses moved
// by hand.
#include "common/mvvm/navigator.h"
#include "device/device_manager.h"
#include "pages/screenshot_support.h"
#include "pages/union/device_progress_run.h"
#include "pages/union/union_mask_action.h"
#include "pages/union/union_page_grid.h"
#include "pages/union/union_reset_action.h"
#include "support/hand_driven_displays.h"
#include "tasks/union_layout_file.h"
#include "union_page_support.h"
#include "utils/pc_sp_util.h"

using namespace testing_support;

namespace {

class UnionMaskScreenshotTest : public ScreenshotFixture {
protected:
    void SetUp() override {
        ScreenshotFixture::SetUp();
        // The clocks go by hand only from here: the start-up runs on the real ones.
        hand.emplace(link);
        link.replyTimeoutMs = 5000;
        link.passwordReplyTimeoutMs = 10000;
        link.connectTimeoutMs = 1500;
        const QStringList names{"Orvanta_KE51_wall_1", "Orvanta_KE51_wall_2", "Orvanta_KE51_wall_3",
                                "Orvanta_KE51_wall_4"};
        for (int i = 0; i < names.size(); ++i) {
            const QString address = QStringLiteral("127.0.0.%1").arg(111 + i);
            // The password is kept under name and address together and has to match the one the
            // fake display is given below. Without it the mask entries would stop at the password
            // check and no dialog would open.
            platform.secrets->values[PcSpUtil::displayPasswordKey(names[i], address)] = "12345678";
            fake::FakeDisplay& d = hand->add(names[i], address, "12345678");
            // 128 is the centre, so each display is off by a different amount: the second (i = 1)
            // stands at 131, 126.
            d.state().moveX = 128 + 3 * i;
            d.state().moveY = 128 - 2 * i;
            displays.push_back(&d);
        }
        UnionDataModel wall;
        wall.name = "Wall";
        wall.rows = wall.columns = 2;
        // Row by row: i = 0 and 1 give [1,1] and [1,2], i = 2 and 3 give [2,1] and [2,2]. The
        // waits below name displays by this index, so the order decides which layer each belongs
        // to.
        for (int i = 0; i < 4; ++i) wall.setCell({i / 2 + 1, i % 2 + 1}, deviceOf(i));
        wall.host = deviceOf(0);
        const UnionLayoutFile::Composed text = UnionLayoutFile::compose(wall);
        ASSERT_TRUE(text.ok());
        ASSERT_TRUE(UnionLayoutFile::writeText(text.text, GlobalConfig::unionDataPath + "/Wall.txt").ok);
    }
    void TearDown() override {
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
        // Devices are released, and the event loop turned once, while the fake displays still
        // exist. Only then does resetting hand take them away, which leaves the pointers in
        // displays dangling.
        DeviceManager::instance().releaseAllDevice();
        turn();
        hand.reset();
        ScreenshotFixture::TearDown();
    }

    DeviceInfo deviceOf(int i) const {
        DeviceInfo d = DeviceInfo::getDeviceInfoByWifiName(displays[i]->options().name);
        d.ip = displays[i]->host();
        return d;
    }
    QString nameOf(int i) const { return displays[i]->options().name; }
    template <class W = QWidget>
    W* shown(const QString& name) const {
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root)) return w;
        return nullptr;
    }
    QImage shoot(const QString& name, bool underDialog) {
        EXPECT_TRUE(drainQueued());
        QImage image;
        saveWindow(name, image);
        expectHomeLook(image, name, underDialog);
        if (underDialog) expectDialogLook(image, name);
        return image;
    }
    // The progress dialog lists the four displays top to bottom in the layout's order.
    void expectRows(const std::string& where) {
        QWidget* box = union_test::openDialog("deviceProgressBox");
        ASSERT_NE(box, nullptr) << where;
        const QList<union_test::ShownRow> rows = union_test::shownRows(box);
        ASSERT_EQ(rows.size(), 4) << where;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].name, nameOf(i)) << where << ": row " << i;
    }
    // Half way: the back layer ([1,1] and [2,2]) still at work, the front layer done
    // and the second display failed.
    bool halfWay(const std::shared_ptr<DeviceProgressRun>& run) {
        const auto working = [&](int i) { return run->progress(nameOf(i)) > 50 && run->progress(nameOf(i)) < 100; };
        const bool reached = hand->driveUntil([&] {
            return working(0) && working(3) && run->progress(nameOf(2)) == 100 && run->result(nameOf(1)) == false;
        }, 30000);
        if (!reached) {
            for (int i = 0; i < 4; ++i) {
                ADD_FAILURE() << nameOf(i).toStdString() << " at " << run->progress(nameOf(i)) << " result "
                              << int(run->result(nameOf(i)).value_or(true));
            }
        }
        return reached;
    }

    bool finished(const std::shared_ptr<DeviceProgressRun>& run, std::initializer_list<int> which) const {
        return std::all_of(which.begin(), which.end(), [&](int i) { return run->progress(nameOf(i)) == 100; });
    }

    void shootMasks(const QString& lang) {
        vm->setPageJumpType(PageJumpType(RightPageType::union_));
        ASSERT_TRUE(waitUntil([&] { return shown("unionListRow") != nullptr; }));
        auto u = findViewModel<UnionViewModel>();
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->unionDataList.value().size(), 1);
        ASSERT_TRUE(u->setCurrentUnionDataModel(u->unionDataList.value().first()));
        u->setUnionPageType(UnionPageType::main);
        ASSERT_TRUE(hand->driveUntil([&] { return shown<UnionPageGrid>("unionPageGrid") && u->deviceRunning.value(); }));

        union_test::click(shown<TapArea>("unionMain_mask"));
        ASSERT_TRUE(waitUntil([&] { return shown("unionMenu_mask") != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(waitForSplashPicture());
        const QImage menu = shoot("union_mask_menu_" + lang, false);
        union_test::expectMenuPicture(menu, window(), "unionMenu_mask", {"maskSetting", "closeMask"},
                                      "union_mask_menu_" + lang.toStdString());

        // The second display never takes its inner diameter: its row offers a retry.
        displays[1]->addFault(fake::FakeFault::silence(), 0x24);
        auto mask = UnionMaskAction::maskSetting(u);
        ASSERT_TRUE(hand->driveUntil([&] { return mask->run() != nullptr; }, 30000));
        ASSERT_TRUE(halfWay(mask->run()));
        ASSERT_NE(union_test::openDialog("deviceProgressBox"), nullptr);
        shoot("union_mask_setting_" + lang, true);
        expectRows("union_mask_setting_" + lang.toStdString());
        ASSERT_TRUE(hand->driveUntil([&] { return finished(mask->run(), {0, 2, 3}); }, 30000));
        Navigator::instance().back();

        displays[1]->addFault(fake::FakeFault::silence(), 0x24);
        auto reset = UnionResetAction::start(u);
        ASSERT_TRUE(hand->driveUntil([&] { return reset->run() != nullptr; }, 30000));
        ASSERT_TRUE(halfWay(reset->run()));
        shoot("union_reset_" + lang, true);
        expectRows("union_reset_" + lang.toStdString());
        // The host starts again once the failed display has been retried.
        ASSERT_TRUE(hand->driveUntil([&] { return finished(reset->run(), {0, 2, 3}); }, 30000));
        ASSERT_TRUE(reset->run()->retry(nameOf(1)));
        ASSERT_TRUE(hand->driveUntil([&] { return finished(reset->run(), {1}) && u->deviceRunning.value(); }, 30000));
        Navigator::instance().back();
        turn();
    }

    DeviceLinkConfig link;
    // Empty until the start-up is over, because creating it is what puts the clocks under the
    // test's control.
    std::optional<HandDrivenDisplays> hand;
    std::vector<fake::FakeDisplay*> displays;
};

}  // namespace

TEST_F(UnionMaskScreenshotTest, TheMaskMenuAndItsProgressInChineseEnglishAndRussian) {
    inChineseEnglishAndRussian([this](const QString& lang) { shootMasks(lang); });
}
