#pragma once
// A walk through Home's screens and their dialogs in one language: Home's menu, the
// settings screen, the union screen, every view of the connect screen, the play list
// with its delete box, the parameters with the time picker, the named play lists with
// their delete box, the password dialog and the serial-port tool with its dialog. A
// test says what it checks at each view.
#include "common/view/widget/expanded_tile.h"
#include "pages/connectDevice/connect_device_view_model.h"
#include "pages/home/password_dialog.h"
#include "pages/multiPlayList/multi_play_list_support.h"
#include "pages/paramsConfig/params_config_view_model.h"
#include "pages/tool/tool_support.h"
#include "pages/tool/tool_ui_support.h"
#include "screen_steps.h"
#include "home_text_fit.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace testing_support {

class ScreenWalkTest : public HomeTextFitTest {
protected:
    using AtView = std::function<void(const QString& view)>;

    // A display with two videos in its play list, a serial port and a folder of videos.
    void SetUp() override {
        HomeTextFitTest::SetUp();
        _multi = std::make_unique<multilist_test::MultiScreen>();
        display().display->state().playList = {"welcome.mp4,12M,1",
                                               "a_very_long_file_name_for_the_play_list_row.mp4,186M,3"};
        GlobalConfig::setAppSupportPath(_data.path());
        auto serialLine = std::make_shared<tool_test::SerialLine>();
        serialLine->ports = {"/dev/ttyUSB0"};
        PlatformRegistry::instance().add<SerialPortFactory>("serial_port",
                                                            std::make_shared<tool_test::FakeSerialPorts>(serialLine));
        ASSERT_NO_FATAL_FAILURE(
            tool_test::writeVideoList({"a_very_long_file_name_for_the_serial_list.mp4", "logo.mp4"}));
    }

    void TearDown() override {
        _multi.reset();
        HomeTextFitTest::TearDown();
    }

    playlist_test::Screen& display() { return _multi->s; }

    // Home in `language` with its screen menu open, then every view in turn, each
    // handed to `at` once it shows; Home goes at the end.
    void walk(const QString& language, const AtView& at) {
        startHome(language);
        home->singleControlController()->_setExpanded(true);
        ASSERT_TRUE(tilesSettled(root));
        at("home");
        jump(RightPageType::setting);
        at("settings");
        jump(RightPageType::union_);
        at("union");

        jump(RightPageType::connectDevice);
        at("connect");
        auto connect = findViewModel<ConnectDeviceViewModel>();
        ASSERT_NE(connect, nullptr);
        for (auto [type, name] : {std::pair{ConnectDeviceViewModel::PageType::normalMode, "connect general"},
                                  std::pair{ConnectDeviceViewModel::PageType::netMode, "connect network"},
                                  std::pair{ConnectDeviceViewModel::PageType::help, "connect help"}}) {
            connect->setPageType(type);
            turn();
            at(name);
        }
        connect->setSearchingNetDevice(true);
        turn();
        connect->setPageType(ConnectDeviceViewModel::PageType::netMode);
        turn();
        at("connect network, searching");
        connect->setSearchingNetDevice(false);

        playlist_test::Screen& d = display();
        vm->setDevice(d.device);
        vm->gotoPlayListPage();
        ASSERT_TRUE(waitUntil([&] { return d.configReads() > 0 && d.settle(100); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("playRow_1") != nullptr; }));
        at("play list");
        ASSERT_NO_FATAL_FAILURE(boxOf("rowDelete_0", "delete box", at));

        ASSERT_NO_FATAL_FAILURE(openParams(root, *vm, d));
        at("parameters");
        auto params = findViewModel<ParamsConfigViewModel>();
        ASSERT_NE(params, nullptr);
        params->showTimePickerDialog(QTime(7, 15), {});
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        at("time picker");
        Navigator::instance().back();

        vm->setPageJumpType(PageJumpType(RightPageType::multiPlayList, d.device, false));
        ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>("multiRow_1") && d.settle(100); }, 10000));
        at("named play lists");
        ASSERT_NO_FATAL_FAILURE(boxOf("multiDelete_1", "named play list delete box", at));

        PasswordDialog::show(PasswordRequest(d.device->name, 8, [](const QString&) { return true; }, [] {}), vm);
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        at("password dialog");
        Navigator::instance().back();

        jump(RightPageType::tool);
        at("tool");
        ASSERT_NO_FATAL_FAILURE(boxOf("portControlButton", "serial-port dialog", at));
        ASSERT_NO_FATAL_FAILURE(moreViews(at));

        delete root.data();
        turn();
    }

    // Views a test adds at the end of the walk, with the display still held.
    virtual void moreViews(const AtView&) {}

    void jump(RightPageType type) {
        vm->setPageJumpType(PageJumpType(type));
        turn();
    }

private:
    // Taps `button`, hands the box it opens to `at`, closes the box.
    void boxOf(const QString& button, const QString& view, const AtView& at) {
        auto* tapped = root->findChild<TapArea*>(button);
        ASSERT_NE(tapped, nullptr) << button.toStdString();
        tapped->tap();
        turn();
        ASSERT_EQ(Navigator::instance().dialogCount(), 1);
        at(view);
        Navigator::instance().back();
    }

    std::unique_ptr<multilist_test::MultiScreen> _multi;
    QTemporaryDir _data;
};

}  // namespace testing_support
