// The parameter screen's actions against a fake display: the Wi-Fi set-up with its
// cloud server step, hot spot and mobile data with their confirmations, the hot-spot
// password check, Bluetooth, general mode, reboot and the time picker.
#include "params_support.h"

#include "utils/pc_sp_util.h"
#include "utils/screen_util.h"

#include "common/view/widget/tap_area.h"
#include "common/view/widget/time_of_day_picker.h"
#include "support/log_capture.h"

using namespace params_test;

namespace {

using State = fake::FakeDisplayState;

// Holds no state; it gives the tests a common name. Each test builds its own Bench, mostly one per
// row, so rows cannot influence each other.
class ParamsActionsTest : public ::testing::Test {};

// A display without version reports (level 9) or with the given minor version.
std::function<void(State&)> firmware(int minor) {
    // A negative minor only lowers the config level and leaves the version numbers alone.
    // Otherwise the second version number is replaced: firmware(14) sets coreVersion[1] to 14.
    return [minor](State& s) {
        if (minor < 0) s.configLevel = 9;
        else s.coreVersion[1] = minor;
    };
}

// Each row fills the fields, runs configWifi() and then compares four things: the frames sent, the
// toast, what was stored on this side and what the display took over.
TEST_F(ParamsActionsTest, WifiSetUpDecisionTable) {
    struct Case {
        const char* what;
        QString name;
        QString password;
        int minor;  // -1: the display reports no versions
        int cloudIndex;
        bool refuseServer;
        bool refuseWifi;
        QList<quint8> codes;
        QString toast;
        // True as soon as the input passes the checks, even if the display then refuses. The last
        // set-up is kept before its outcome is known, so the user need not type it again.
        bool stored;
    };
    const QString pw = QStringLiteral("pass1234");
    // The order of the checks shows in the rows: with both fields empty the name is reported, and
    // a name of one space counts as blank, not as empty. Version 14 skips the server frame 0x31,
    // version 15 and a display without versions get it. When 0x31 is refused, the Wi-Fi frame 0x12
    // is not sent at all.
    const Case cases[] = {
        {"empty name", "", pw, 20, 0, false, false, {}, "wifiNameNotEmpty", false},
        {"empty name and password", "", "", 20, 0, false, false, {}, "wifiNameNotEmpty", false},
        {"empty password", "home", "", 20, 0, false, false, {}, "passwordNotEmpty", false},
        {"space in the name", "my home", pw, 20, 0, false, false, {}, "wifiOrPasswordNotBlank", false},
        {"space in the password", "home", "pass 1234", 20, 0, false, false, {}, "wifiOrPasswordNotBlank", false},
        {"a name of one space", " ", pw, 20, 0, false, false, {}, "wifiOrPasswordNotBlank", false},
        {"colon in the name", "home:2", pw, 20, 0, false, false, {}, "illegalParm", false},
        {"colon in the password", "home", "pass:1234", 20, 0, false, false, {}, "illegalParm", false},
        {"no versions reported", "home", pw, -1, 0, false, false, {0x31, 0x12}, "settingSuccess", true},
        {"version 14", "home", pw, 14, 0, false, false, {0x12}, "settingSuccess", true},
        {"version 15", "home", pw, 15, 1, false, false, {0x31, 0x12}, "settingSuccess", true},
        {"version 20, server 2", "home", pw, 20, 2, false, false, {0x31, 0x12}, "settingSuccess", true},
        {"server type refused", "home", pw, 20, 2, true, false, {0x31}, "settingFailed", true},
        {"set-up refused", "home", pw, 14, 0, false, true, {0x12}, "settingFailed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(Bench::androidName, firmware(c.minor));
        ASSERT_TRUE(b.open());
        b.vm->wifiNameController.setText(c.name);
        b.vm->wifiPasswordController.setText(c.password);
        // Set after open(), so it counts as the user's choice and replaces what the display
        // reported.
        b.vm->setCloudServerUrlIndex(c.cloudIndex);
        if (c.refuseServer) b.display->addFault(fake::FakeFault::silence(), 0x31);
        if (c.refuseWifi) b.display->addFault(fake::FakeFault::silence(), 0x12);
        const int from = b.mark();
        b.vm->configWifi();
        // Every row ends in one toast, which marks the end of the set-up. Settling afterwards
        // gives a surplus frame or a second toast time to appear before the lists are compared.
        ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
        ASSERT_TRUE(b.settle());
        turn();
        EXPECT_EQ(b.codesFrom(from), c.codes);
        EXPECT_EQ(b.toasts.messages(), QStringList{c.toast});
        EXPECT_EQ(b.toasts.list.first().success, c.toast == "settingSuccess");
        if (c.codes.contains(0x31)) {
            EXPECT_EQ(b.dataFrom(from, 0x31), QList<int>{c.cloudIndex});
        }

        // The name belongs in the preferences, the password in the secret store alone. Rejected
        // input may leave a trace in neither.
        const auto& prefs = b.platform.preferences->strings;
        const auto& secrets = b.platform.secrets->values;
        EXPECT_EQ(prefs.contains(VM::wifiNameKey), c.stored);
        EXPECT_EQ(secrets.contains(PcSpUtil::wifiPasswordKey()), c.stored);
        if (c.stored) {
            EXPECT_EQ(prefs.value(VM::wifiNameKey), c.name);
            // Compared inside EXPECT_TRUE, so a failure does not print the password as EXPECT_EQ
            // would.
            EXPECT_TRUE(secrets.value(PcSpUtil::wifiPasswordKey()) == c.password) << "the secret store holds it";
            for (const QString& v : prefs) EXPECT_FALSE(v.contains(c.password)) << "never in the preferences";
        }
        const bool joined = c.codes.contains(0x12);  // a refusing display still read the frame
        // After rejected input, or when the server step failed, the display must still have no
        // network name.
        EXPECT_EQ(b.display->state().wifiSsid, joined ? c.name : QString());
        EXPECT_TRUE(b.display->state().wifiPassword == (joined ? c.password : QString()));
    }
}

// The Wi-Fi set-up sends the cloud server first: without a choice of the user's it is
// the server the display reports, so setting Wi-Fi keeps the display on its server.
TEST_F(ParamsActionsTest, TheWifiSetUpKeepsTheReportedCloudServer) {
    struct Case {
        const char* what;
        int reported;
        int picked;  // -1: no choice of the user's
        int sent;
    };
    // An unknown server number such as 3 falls back to 0. The last row matters for the "no choice"
    // state: picking the first server while the display reports 2 must send 0, so index 0 cannot
    // stand for "nothing picked".
    const Case cases[] = {
        {"server 2", 2, -1, 2},
        {"server 1", 1, -1, 1},
        {"server 0", 0, -1, 0},
        {"an unknown server", 3, -1, 0},
        {"the user's choice", 2, 1, 1},
        {"the user's choice of the first", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(Bench::androidName, [&c](State& s) {
            // The version is set as well, because a display with minor version 14 would get no
            // server frame and there would be nothing to compare.
            firmware(20)(s);
            s.serverType = c.reported;
        });
        // Picked before open(), so the first report from the display arrives after the choice. The
        // refresh below brings a second report, and neither may move it.
        if (c.picked >= 0) b.vm->setCloudServerUrlIndex(c.picked);
        ASSERT_TRUE(b.open());
        ASSERT_TRUE(b.refresh()) << "a later report moves no choice of the user's";
        EXPECT_EQ(b.vm->selectedCloudServerUrlIndex.value(), c.sent);
        b.vm->wifiNameController.setText("home");
        b.vm->wifiPasswordController.setText("pass1234");
        const int from = b.mark();
        b.vm->configWifi();
        ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
        // The order counts: the server goes out before the Wi-Fi data.
        EXPECT_EQ(b.codesFrom(from), (QList<quint8>{0x31, 0x12}));
        EXPECT_EQ(b.dataFrom(from, 0x31), QList<int>{c.sent});
        EXPECT_EQ(b.display->state().serverType, c.sent);
    }
    // A display that reports no server (older firmware) starts at the first.
    Bench old(Bench::androidName, firmware(-1));
    ASSERT_TRUE(old.open());
    // The record keeps -1 for "not reported", while the selection shown is 0. The two must not be
    // mixed up, since -1 is no position in the server list.
    EXPECT_EQ(old.vm->deviceConfig.value().serverType, -1);
    EXPECT_EQ(old.vm->selectedCloudServerUrlIndex.value(), 0);
}

TEST_F(ParamsActionsTest, TheWifiPasswordStaysOutOfTheLog) {
    const QString password = QStringLiteral("zq7Kx93w");
    // Created before the bench, so the lines logged while the link opens are captured too.
    LogCapture log;
    Bench b(Bench::androidName, firmware(20));
    ASSERT_TRUE(b.open());
    b.vm->wifiNameController.setText("home");
    b.vm->wifiPasswordController.setText(password);
    // An answer with the wrong code makes the first set-up fail, the second one succeeds. That way
    // the log is searched after both the failing and the working path.
    b.display->addFault(fake::FakeFault::wrongCode(0x13), 0x12);
    b.vm->configWifi();
    ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
    // Filled in again so that the second try does not depend on what the first left in the field.
    b.vm->wifiPasswordController.setText(password);
    b.vm->configWifi();
    ASSERT_TRUE(waitUntil([&] { return b.toasts.list.size() == 2; }, 5000));
    EXPECT_EQ(b.toasts.messages(), QStringList({"settingFailed", "settingSuccess"}));
    EXPECT_FALSE(log.contains(password));  // no log line shows the secret
    // The password is not readable in the frame's bytes either, although the display gets it back
    // from them, as the decision table above checks.
    for (const auto& f : b.display->framesWithCode(0x12)) EXPECT_FALSE(f.bytes.contains(password.toUtf8()));
}

TEST_F(ParamsActionsTest, TheWifiFieldsStartFromTheLastSetUp) {
    Bench b;
    // The stores are filled before a new view model is made, because it takes its start values
    // when it is constructed; the bench's own view model already exists.
    b.platform.preferences->strings.insert(VM::wifiNameKey, "home");
    b.platform.secrets->values.insert(PcSpUtil::wifiPasswordKey(), "pass1234");
    auto vm = std::make_shared<VM>();
    EXPECT_EQ(vm->wifiNameController.text(), "home");
    // The name is there at once, the password only after a wait: the secret store answers later,
    // through the event loop.
    ASSERT_TRUE(waitUntil([&] { return !vm->wifiPasswordController.text().isEmpty(); }, 2000));
    EXPECT_TRUE(vm->wifiPasswordController.text() == "pass1234");
    EXPECT_TRUE(vm->hotspotPasswordController.text().isEmpty());

    // Typed before the secret store answers: the typing wins. The store answers in
    // order, so once a later view model is filled the first one has had its answer.
    auto typed = std::make_shared<VM>();
    // No event loop runs between the construction and this line, so the stored password cannot
    // have arrived yet.
    typed->wifiPasswordController.setText("typed123");
    auto later = std::make_shared<VM>();
    ASSERT_TRUE(waitUntil([&] { return !later->wifiPasswordController.text().isEmpty(); }, 2000));
    EXPECT_TRUE(typed->wifiPasswordController.text() == "typed123");
}

// Hot spot and mobile data: which confirmation, what the answer does, what is sent.
TEST_F(ParamsActionsTest, HotSpotAndMobileDataDecisionTable) {
    struct Case {
        const char* what;
        bool hotspot;  // else mobile data
        bool on;       // the position switched to
        int hotspotState;
        int g4;
        const char* dialog;  // message key, none: no dialog
        int height;
        bool cancelButton;
        char answer;  // 's' sure, 'c' cancel, 'o' a click outside
        bool refuse;
        QList<int> sent;
        bool after;
        const char* toast;
    };
    // Switching the hot spot off asks each time, switching it on asks in state 2 only. Mobile data
    // goes on without a question. Off, it asks in state 2; in states 0 and 1 the box merely says
    // that it can't be closed, and even "sure" sends nothing. A refusal or a cancel puts the
    // switch back: "hot spot off, refused" starts on, sends 0, gets no answer and ends on.
    const Case cases[] = {
        {"hot spot off, sure", true, false, 1, 0, "closeHotspotTip", 200, true, 's', false, {0}, false, nullptr},
        {"hot spot off, refused", true, false, 1, 0, "closeHotspotTip", 200, true, 's', true, {0}, true, "closeHotspotFail"},
        {"hot spot off, cancel", true, false, 1, 0, "closeHotspotTip", 200, true, 'c', false, {}, true, nullptr},
        {"hot spot off, outside", true, false, 1, 0, "closeHotspotTip", 200, true, 'o', false, {}, true, nullptr},
        {"hot spot on in state 2, sure", true, true, 2, 0, "openHotspotTip", 190, true, 's', false, {1}, true, nullptr},
        {"hot spot on in state 2, refused", true, true, 2, 0, "openHotspotTip", 190, true, 's', true, {1}, false, "openHotspotFail"},
        {"hot spot on in state 2, cancel", true, true, 2, 0, "openHotspotTip", 190, true, 'c', false, {}, false, nullptr},
        {"hot spot on in state 2, outside", true, true, 2, 0, "openHotspotTip", 190, true, 'o', false, {}, false, nullptr},
        {"hot spot on in state 0", true, true, 0, 0, nullptr, 0, false, 0, false, {1}, true, nullptr},
        {"hot spot on in state 0, refused", true, true, 0, 0, nullptr, 0, false, 0, true, {1}, false, "openHotspotFail"},
        {"mobile data on", false, true, 0, 0, nullptr, 0, false, 0, false, {1}, true, nullptr},
        {"mobile data on, refused", false, true, 1, 0, nullptr, 0, false, 0, true, {1}, false, "open4gFail"},
        {"mobile data off in state 2, sure", false, false, 2, 1, "close4gTip", 170, true, 's', false, {0}, false, nullptr},
        {"mobile data off in state 2, refused", false, false, 2, 1, "close4gTip", 170, true, 's', true, {0}, true, "close4gFail"},
        {"mobile data off in state 2, cancel", false, false, 2, 1, "close4gTip", 170, true, 'c', false, {}, true, nullptr},
        {"mobile data off in state 2, outside", false, false, 2, 1, "close4gTip", 170, true, 'o', false, {}, true, nullptr},
        {"mobile data off in state 0", false, false, 0, 1, "notCanClose4G", 170, false, 's', false, {}, true, nullptr},
        {"mobile data off in state 1, outside", false, false, 1, 1, "notCanClose4G", 170, false, 'o', false, {}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(mobileAndroidName, [&c](State& s) {
            s.hotspotState = c.hotspotState;
            s.g4State = c.g4;
        });
        ASSERT_TRUE(b.open());
        const quint8 code = c.hotspot ? 0x43 : 0x44;
        const auto shown = [&] { return c.hotspot ? b.vm->hotSpot.value() : b.vm->g4State.value(); };
        // The row makes sense only if the switch starts in the opposite position. It also pins how
        // states are shown: hot spot state 1 as on, states 0 and 2 as off.
        ASSERT_EQ(shown(), !c.on);
        if (c.refuse) b.display->addFault(fake::FakeFault::silence(), code);
        QList<bool> notified;
        // Both switches notify under hotSpotId, so this one listener serves the mobile data rows
        // too. It records the position shown at each notification.
        b.vm->addListener(VM::hotSpotId, [&] { notified.append(shown()); });
        const int from = b.mark();

        if (c.hotspot) b.vm->setHotSpot(c.on, true);
        else b.vm->set4gState(c.on, true);
        turn();
        EXPECT_EQ(shown(), c.on) << "the switch moves at once";
        EXPECT_FALSE(notified.isEmpty());
        if (c.dialog) {
            ASSERT_NE(b.dialog(), nullptr);
            EXPECT_EQ(b.dialogText("dialogTitle"), "tip");
            EXPECT_EQ(b.dialogText("dialogContent"), c.dialog);
            // The height differs per message, so it tells the boxes apart as well as the text
            // does.
            EXPECT_EQ(b.dialog()->size(), QSize(ScreenUtil::w(320), ScreenUtil::w(c.height)));
            EXPECT_EQ(b.dialogButton("cancelButton") != nullptr, c.cancelButton);
            EXPECT_TRUE(b.idle()) << "nothing is sent before the answer";
            b.answer(c.answer);
            EXPECT_EQ(b.dialog(), nullptr);
        } else {
            EXPECT_EQ(b.dialog(), nullptr);
        }
        // Only a refused change ends in a toast. The other rows have none to wait for and rely on
        // settle() alone.
        if (c.toast) {
            ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
        }
        ASSERT_TRUE(b.settle());
        turn();
        EXPECT_EQ(b.dataFrom(from, code), c.sent);
        // Compares the count over all codes with the count for this one, so a surplus frame of
        // another kind is noticed.
        EXPECT_EQ(b.codesFrom(from).size(), c.sent.size()) << "nothing else is sent";
        EXPECT_EQ(shown(), c.after);
        // The last notification must carry the final position. If the value were put back without
        // one, a listener would go on showing the wrong switch.
        EXPECT_EQ(notified.last(), c.after);
        EXPECT_EQ(b.toasts.messages(), c.toast ? QStringList{c.toast} : QStringList{});
    }
}

TEST_F(ParamsActionsTest, TheHotSpotPasswordIsCheckedAndNeverSent) {
    struct Case {
        const char* what;
        QString password;
        const char* toast;
        char answer;
    };
    // Exactly eight characters are wanted, and a surrogate pair counts as one. Seven digits and a
    // pair are nine UTF-16 units in a QString but eight characters, so the box opens; nine plain
    // digits are refused.
    const Case cases[] = {
        {"empty", "", "passwordNotEmpty", 0},
        {"seven characters", "1234567", "plzInput8Password", 0},
        {"nine characters", "123456789", "plzInput8Password", 0},
        {"eight characters, sure", "12345678", nullptr, 's'},
        {"eight characters, cancel", "abcdefgh", nullptr, 'c'},
        {"eight characters with a pair", QStringLiteral("1234567") + QChar(0xD83D) + QChar(0xDE00), nullptr, 'o'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(mobileAndroidName);
        ASSERT_TRUE(b.open());
        // The number of writes is compared, not the stored values, so writing the same value again
        // would be noticed too.
        const int writes = b.platform.secrets->writes;
        // A copy, not a reference: a reference would be compared with itself at the end and could
        // never differ.
        const auto prefs = b.platform.preferences->strings;
        const int from = b.mark();
        b.vm->hotspotPasswordController.setText(c.password);
        b.vm->modify4gSpotPassword();
        turn();
        if (c.toast) {
            EXPECT_EQ(b.dialog(), nullptr);
            EXPECT_EQ(b.toasts.messages(), QStringList{c.toast});
        } else {
            ASSERT_NE(b.dialog(), nullptr);
            EXPECT_EQ(b.dialogText("dialogTitle"), "modifyHotspotPassword");
            EXPECT_EQ(b.dialogText("dialogContent"), "hotspotPasswordNotSent");
            EXPECT_EQ(b.dialog()->size(), QSize(ScreenUtil::w(320), ScreenUtil::w(230)));
            b.answer(c.answer);
            EXPECT_EQ(b.dialog(), nullptr);
            EXPECT_TRUE(b.toasts.list.isEmpty());
        }
        EXPECT_TRUE(b.idle());
        // A refresh after the answer would bring out a frame that was still waiting. The codes
        // since the mark must then be the refresh's reads and nothing before them.
        ASSERT_TRUE(b.refresh());
        EXPECT_EQ(b.codesFrom(from), b.readCodes()) << "only the refresh's reads";
        EXPECT_EQ(b.platform.secrets->writes, writes);
        EXPECT_EQ(b.platform.preferences->strings, prefs);
    }
}

TEST_F(ParamsActionsTest, BluetoothIsChosenByPositionInTheCurrentList) {
    struct Case {
        const char* what;
        QList<fake::FakeBluetoothDevice> atOpen;
        int chosen;
        // No value means that the row does no rescan; an empty list means a rescan that finds
        // nothing.
        std::optional<QList<fake::FakeBluetoothDevice>> atRescan;
        bool refuse;
        QString connected;  // the address the display received
        const char* toast;
    };
    const QList<fake::FakeBluetoothDevice> twins = {{"speaker", "AA:01"}, {"speaker", "AA:02"}};
    // The twins share one name, so only the position can tell which address to send. When the list
    // shrinks to one device, the chosen position 1 points past its end: the user is asked to
    // select again, and the first device is not taken in its place.
    const Case cases[] = {
        {"an empty list", {}, 0, std::nullopt, false, {}, "selectDeviceConnect"},
        {"the first device by default", twins, -1, std::nullopt, false, "AA:01", "settingSuccess"},
        {"two devices with one name", twins, 1, std::nullopt, false, "AA:02", "settingSuccess"},
        {"the list shrank under the choice", twins, 1, QList<fake::FakeBluetoothDevice>{{"speaker", "AA:01"}}, false,
         {}, "selectDeviceConnect"},
        {"the list emptied", twins, 0, QList<fake::FakeBluetoothDevice>{}, false, {}, "selectDeviceConnect"},
        {"refused", twins, 1, std::nullopt, true, "AA:02", "settingFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Put into the display before open(), since the list is read while the link opens.
        b.display->state().bluetooth = c.atOpen;
        ASSERT_TRUE(b.open());
        EXPECT_EQ(b.vm->bluetoothDeviceList.value().size(), c.atOpen.size());
        if (c.chosen >= 0) b.vm->setBtDeviceIndex(c.chosen);
        if (c.atRescan) {
            b.display->state().bluetooth = *c.atRescan;
            b.vm->reScanBluetooth();
            // Checked before settle(), while the rescan is still under way; later the flag might
            // be false for another reason.
            EXPECT_FALSE(b.vm->isRefreshingDevice.value()) << "a rescan is no refresh";
            ASSERT_TRUE(b.settle());
            turn();
            EXPECT_EQ(b.vm->bluetoothDeviceList.value().size(), c.atRescan->size());
            // A row without a choice has -1, while the view model starts at position 0, hence the
            // max.
            EXPECT_EQ(b.vm->selectedBtDeviceIndex.value(), std::max(c.chosen, 0)) << "the choice is kept";
        }
        if (c.refuse) b.display->addFault(fake::FakeFault::silence(), 0x30);
        const int from = b.mark();
        b.vm->connectBluetooth();
        ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
        ASSERT_TRUE(b.settle());
        EXPECT_EQ(b.toasts.messages(), QStringList{c.toast});
        // In the refused row the address is set all the same: the fake display takes the frame in
        // and just does not answer.
        EXPECT_EQ(b.display->state().bluetoothConnected, c.connected);
        EXPECT_EQ(b.codesFrom(from), c.connected.isEmpty() ? QList<quint8>{} : QList<quint8>{0x30});
    }
}

TEST_F(ParamsActionsTest, GeneralModeAndRebootAnswerWithTheirToasts) {
    struct Case {
        const char* what;
        bool reboot;
        char answer;  // reboot box: 's' sure, 'c' cancel, 'o' outside
        bool refuse;
        QList<quint8> codes;
        const char* toast;
    };
    // General mode is sent at once, reboot only after "sure". Cancelling or clicking outside
    // leaves no frame and no toast.
    const Case cases[] = {
        {"general mode", false, 0, false, {0x18}, "settingSuccess"},
        {"general mode refused", false, 0, true, {0x18}, "settingFailed"},
        {"reboot", true, 's', false, {0x33}, "rebootSuccess"},
        {"reboot refused", true, 's', true, {0x33}, "rebootFail"},
        {"reboot cancelled", true, 'c', false, {}, nullptr},
        {"reboot box closed outside", true, 'o', false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        ASSERT_TRUE(b.open());
        const quint8 code = c.reboot ? 0x33 : 0x18;
        if (c.refuse) b.display->addFault(fake::FakeFault::silence(), code);
        const int from = b.mark();
        if (!c.reboot) {
            b.vm->backToNormalMode();
            EXPECT_EQ(b.dialog(), nullptr) << "no confirmation";
        } else {
            b.vm->reboot();
            ASSERT_NE(b.dialog(), nullptr);
            EXPECT_EQ(b.dialogText("dialogTitle"), "rebootDevice");
            EXPECT_EQ(b.dialogText("dialogContent"), "rebootDeviceSure");
            EXPECT_EQ(b.dialog()->size(), QSize(ScreenUtil::w(300), ScreenUtil::w(160)));
            b.answer(c.answer);
            EXPECT_EQ(b.dialog(), nullptr) << "closed before the display answers";
            // Still no toast at this point: the result is told when the display has answered, not
            // when the box closes.
            EXPECT_TRUE(b.toasts.list.isEmpty());
        }
        // A cancelled reboot shows no toast, so waiting for one would only run into the time
        // limit.
        if (c.toast) {
            ASSERT_TRUE(waitUntil([&] { return !b.toasts.list.isEmpty(); }, 5000));
        }
        ASSERT_TRUE(b.settle());
        turn();
        EXPECT_EQ(b.codesFrom(from), c.codes);
        EXPECT_EQ(b.toasts.messages(), c.toast ? QStringList{c.toast} : QStringList{});
        if (c.toast) {
            EXPECT_EQ(b.toasts.list.first().success, !c.refuse);
        }
    }
}

TEST_F(ParamsActionsTest, TheTimePickerHandsOverTodayAtThePickedMinute) {
    struct Case {
        const char* what;
        QTime initial;
        QTime shown;
        QStringList presses;  // arrow buttons pressed before the answer
        char answer;
        std::optional<QDateTime> picked;
    };
    // A fixed day is handed to the view model below, so the expected values do not depend on the
    // day the test runs.
    const QDate today(2030, 1, 2);
    const auto at = [today](int h, int m) { return QDateTime(today, QTime(h, m, 0)); };
    // Hours and minutes wrap on their own. One hour up from 23:00 gives 00:00 of the same day, not
    // of the next, and one minute down from 06:00 gives 06:59, as the hour stays. An invalid start
    // time is shown as 00:00.
    const Case cases[] = {
        {"confirmed as shown", QTime(7, 15), QTime(7, 15), {}, 's', at(7, 15)},
        {"seconds are dropped", QTime(7, 15, 42), QTime(7, 15), {}, 's', at(7, 15)},
        {"stepped up", QTime(7, 15), QTime(7, 15), {"hourUp", "minuteUp", "minuteUp"}, 's', at(8, 17)},
        {"hours wrap past midnight", QTime(23, 0), QTime(23, 0), {"hourUp"}, 's', at(0, 0)},
        {"minutes wrap below zero", QTime(6, 0), QTime(6, 0), {"minuteDown"}, 's', at(6, 59)},
        {"cancelled", QTime(7, 15), QTime(7, 15), {"hourUp"}, 'c', std::nullopt},
        {"closed outside", QTime(7, 15), QTime(7, 15), {"hourUp"}, 'o', std::nullopt},
        {"an unreadable start", QTime(), QTime(0, 0), {}, 's', at(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The link is not opened: the picker works without a display.
        Bench b;
        b.vm->setToday([today] { return today; });
        // Stays empty unless the picker hands over a time, which is how the cancelled rows show
        // that the callback did not run.
        std::optional<QDateTime> got;
        b.vm->showTimePickerDialog(c.initial, [&](const QDateTime& picked) { got = picked; });
        ASSERT_NE(b.dialog(), nullptr);
        EXPECT_EQ(b.dialog()->size(), QSize(ScreenUtil::w(360), ScreenUtil::w(250)));
        auto* picker = b.dialog()->findChild<TimeOfDayPicker*>("timePicker");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->time(), c.shown);
        EXPECT_EQ(b.dialog()->findChild<QLabel*>("hourValue")->text(), c.shown.toString("HH"));
        for (const QString& name : c.presses) {
            auto* arrow = b.dialog()->findChild<TapArea*>(name);
            ASSERT_NE(arrow, nullptr) << name.toStdString();
            arrow->tap();
        }
        b.answer(c.answer);
        EXPECT_EQ(b.dialog(), nullptr);
        // Compares the optionals themselves, so an unexpected call after a cancel fails just as a
        // wrong time does.
        EXPECT_EQ(got, c.picked);
    }
}

}  // namespace
