// The union's mask entries and the one-key reset against fake displays, with the
// engine's clock and the pauses moved by hand: the checks before anything is sent,
// the masks from neighbouring offsets, the rows of the progress dialog, retries of
// the failed commands, and the host stopped and started again around the reset.
#include "union_page_support.h"

#include <QPushButton>

#include "common/view/widget/busy_overlay.h"
#include "mvvm/mask_sequence.h"
#include "pages/union/union_mask_action.h"
#include "pages/union/union_menus.h"
#include "pages/union/union_reset_action.h"
#include "support/hand_driven_displays.h"

using namespace union_test;

namespace {

using Sent = QList<std::pair<int, int>>;  // code, data

// What a front-layer KE51 display is sent: the mode, then two values that no neighbour affects. It
// gets no codes for its four sides, so both the mask setting and the reset expect exactly these
// three frames from a KE51 in front.
const Sent kFront{{0x22, 1}, {0x24, 313}, {0x25, 50}};
// A back-layer display gets the same start with mode 2, then an angle and a distance for each side
// in the order top, bottom, left, right. A whole turn is 2048, so the open sides point at 512,
// 1536, 1024 and 0, each with the distance 1023. The order matters, because the tests compare
// whole lists of frames.
const Sent kOpenBack{{0x22, 2}, {0x24, 313}, {0x25, 50}, {0x28, 512}, {0x29, 1023}, {0x2C, 1536},
                     {0x2D, 1023}, {0x2A, 1024}, {0x2B, 1023}, {0x26, 0}, {0x27, 1023}};

// Each test adds its displays with add(), places them in a layout with open() and starts an
// action, either by its menu entry or directly when the test needs the action's run. Waits go
// through drive(), which lets the hand move the clock that the timeouts and pauses are measured
// on. The results are read from the displays' logs, from the run and from the dialog.
class UnionMaskTest : public UnionFixture {
protected:
    void SetUp() override {
        UnionFixture::SetUp();
        // The checks compare toasts and button texts with the keys themselves, such as
        // "cancelled", hence these keys beside the shared unionKeys().
        loadKeyTable(unionKeys() + QStringList{"closeMask", "maskSetting", "oneKeyReset", "loading", "setDevicePassword",
                                               "passwordError", "connectFail", "dataAqFailed", "executeFailed",
                                               "completeScInfo", "cancel", "cancelled"});
        // A display's own times: a mask reply ends only after 3 s of silence.
        link.replyTimeoutMs = 5000;
        link.passwordReplyTimeoutMs = 10000;
        // The link's timeouts have to run on the same clock that drive() moves. Otherwise a silent
        // display would cost its 5 seconds in real time, and the pauses and timeouts would no
        // longer keep their order.
        link.steadyClock = hand.clock;
        DeviceLinkConfig::setCurrent(link);
    }
    void TearDown() override {
        // The overlay is reached through static calls and belongs to no test. One left over from a
        // test that stopped half way would falsify the next test's isShowing() checks.
        BusyOverlay::dismiss();
        UnionFixture::TearDown();
    }

    // The offsets are relative to the centre, which a display holds as 128: an offsetX of 4 is
    // stored as 132. A positive x moves the picture right and a positive y moves it down, as the
    // expected distances between neighbours show.
    LoopDisplay& add(const QString& name, const QString& address, int offsetX = 0, int offsetY = 0) {
        LoopDisplay& d = addDisplay(name, address);
        d.display->state().moveX = 128 + offsetX;
        d.display->state().moveY = 128 + offsetY;
        hand.watch(*d.display);
        return d;
    }
    // Rows of displays from the top, hosted by the first.
    std::shared_ptr<UnionViewModel> open(const QList<QList<const LoopDisplay*>>& rows, bool heightFlag = false) {
        // Builds the layout in memory and assigns it to the view model directly, so no file is
        // read. The inner lists must have equal lengths, since the column count is taken from the
        // first one alone. With no rows the layout has neither cells nor a host, which is the case
        // the completeScInfo check needs.
        UnionDataModel layout;
        layout.name = "wall";
        layout.rows = int(rows.size());
        layout.columns = rows.isEmpty() ? 0 : int(rows.first().size());
        layout.heightFlag = heightFlag;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                layout.setCell({r + 1, c + 1}, display(rows[r][c]->name(), rows[r][c]->display->host()));
        // The cells are filled row by row, so the first one is [1,1] and the display named first
        // by the test becomes the host.
        if (!layout.cells.isEmpty()) layout.host = layout.cells.first().device;
        auto vm = makeViewModel();
        vm->currentUnionDataModel = layout;
        vm->masterDevice = layout.host;
        return vm;
    }
    // Mask and offset settings the display received, in order.
    static Sent settings(const LoopDisplay& d) {
        // Keeps the codes 0x20 to 0x2D, the settings that are written. Reading the offsets (0x2E),
        // stopping (0x02) and starting (0x01) fall outside, so an empty list still allows that a
        // display was contacted. Use untouched() to rule that out as well.
        Sent out;
        for (const fake::ReceivedFrame& f : d.display->frames())
            if (f.code >= 0x20 && f.code <= 0x2D) out.append({f.code, f.data});
        return out;
    }
    static bool untouched(const LoopDisplay& d) { return d.display->connectionCount() == 0; }
    // Every display of `run` has its outcome: done (100) or failed.
    static bool settled(const std::shared_ptr<DeviceProgressRun>& run) {
        // Without a run nothing has an outcome yet, so waiting may begin before the action has
        // made one. A result is empty while a row is at work, and an empty optional differs from
        // false: a row at 50 without a result is unsettled, a row at 95 with the result false is
        // settled.
        if (!run) return false;
        for (const UnionCell& c : run->cells()) {
            const QString& n = c.device.wifiName;
            if (run->progress(n) != 100 && run->result(n) != false) return false;
        }
        return true;
    }
    bool drive(const std::function<bool()>& done) { return hand.driveUntil(done, 30000); }
    // Runs until `done`, keeping every percent each row of `action`'s run went through.
    template <class Action>
    bool driveRecording(const std::shared_ptr<Action>& action, QHash<QString, QList<int>>& seen,
                        const std::function<bool()>& done) {
        // The percents are noted before done() is asked, so the value that ends the wait, usually
        // 100, is still recorded. Repeats in a row are dropped: 0, 0, 25, 25 becomes 0, 25. The
        // sequence depends on the predicate being called between two changes, since a percent
        // replaced before the next call leaves no trace.
        return drive([&] {
            if (const auto run = action->run()) {
                for (const UnionCell& c : run->cells()) {
                    QList<int>& list = seen[c.device.wifiName];
                    const int p = run->progress(c.device.wifiName);
                    if (list.isEmpty() || list.last() != p) list.append(p);
                }
            }
            return done();
        });
    }
    // Looks the entry up by its key and passes its index on, so the tests don't depend on the
    // order of a menu. A missing key is reported but doesn't end the test. The action itself isn't
    // handed back, which is why tests that watch run() start it themselves.
    static void runEntry(const std::shared_ptr<UnionViewModel>& vm, UnionMenu menu, const QString& key) {
        const QList<UnionMenuItem>& items = UnionMenus::items(menu);
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].key == key) {
                vm->runMenuItem(menu, i);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << key.toStdString();
    }

    HandDrivenDisplays hand{link};
};

}  // namespace

TEST_F(UnionMaskTest, NothingIsSentWhenAPasswordIsCancelledOrWithoutDisplays) {
    struct Entry {
        UnionMenu menu;
        const char* key;
    };
    const Entry entries[] = {{UnionMenu::mask, "maskSetting"}, {UnionMenu::mask, "closeMask"},
                             {UnionMenu::screenCorrect, "oneKeyReset"}};
    LoopDisplay& a = add("Orvanta_KE51_pwa", "127.0.0.61");
    LoopDisplay& b = add("Orvanta_KE51_pwb", "127.0.0.62");
    // b's password is kept, but for another address: the login would not send it here.
    platform.secrets->values.remove(PcSpUtil::displayPasswordKey(b.name(), "127.0.0.62"));
    platform.secrets->values[PcSpUtil::displayPasswordKey(b.name(), "127.0.0.99")] = "12345678";
    QStringList asked;
    const auto prompt = PasswordPrompts::install([&asked](PasswordRequest request) {
        asked << request.deviceName();
        request.cancel();
    });
    // All three entries share the checks before sending, so each goes through the same two cases:
    // a password prompt that is cancelled, and a layout without displays. The logs are emptied per
    // entry because the lists are compared as a whole.
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.key);
        toastLog.list.clear();
        asked.clear();
        auto vm = open({{&a, &b}});
        // The mask menu is opened for oneKeyReset too. Something must be open for the check on
        // menuEntries to show that running an entry closes it.
        vm->showSetMaskMenu(10, 10, 50);
        runEntry(vm, e.menu, e.key);
        EXPECT_TRUE(vm->menuEntries.isEmpty()) << "the menus close first";
        ASSERT_TRUE(waitUntil([&] { return toasted("setDevicePassword"); }));
        // Lets queued work run first, so that a second prompt or toast would be in the lists
        // before they are compared.
        EXPECT_TRUE(drainQueued());
        EXPECT_EQ(asked, QStringList{b.name()}) << "only the missing password is asked for";
        EXPECT_EQ(toastLog.messages(), QStringList{"setDevicePassword"});
        EXPECT_FALSE(BusyOverlay::isShowing());
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);

        toastLog.list.clear();
        auto empty = open({});
        // The view model is marked as running so that the last check of this pass can tell whether
        // a refused reset left that state alone.
        empty->setDeviceRun(true);
        runEntry(empty, e.menu, e.key);
        EXPECT_EQ(toastLog.messages(), QStringList{"completeScInfo"}) << "at once";
        EXPECT_TRUE(drainQueued());
        EXPECT_FALSE(BusyOverlay::isShowing());
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);
        EXPECT_TRUE(empty->deviceRunning.value());
    }
    // The same two displays serve all three passes, so this one check covers them all. It counts
    // connections, so even a login without a command after it would fail it.
    EXPECT_TRUE(untouched(a) && untouched(b)) << "no display contacted";
}

TEST_F(UnionMaskTest, TheMissingPasswordsAreAskedOneAfterAnotherThenTheActionRuns) {
    LoopDisplay& a = add("Orvanta_KE51_aska", "127.0.0.61");
    LoopDisplay& b = add("Orvanta_KE51_askb", "127.0.0.62");
    LoopDisplay& c = add("Orvanta_KE51_askc", "127.0.0.63");
    LoopDisplay& d = add("Orvanta_KE51_askd", "127.0.0.64");
    // b and c have no password kept at their addresses (as after an address update);
    // d is reached through its hot spot, which needs none.
    for (const LoopDisplay* without : {&b, &c, &d})
        platform.secrets->values.remove(PcSpUtil::displayPasswordKey(without->name(), without->display->host()));
    d.display->setPassword(QString());
    link.hotspotAddress = [host = d.display->host()](const QString&) { return host; };
    // SetUp() handed the link over before the hot spot's address was known, so it is handed over
    // again with it.
    DeviceLinkConfig::setCurrent(link);
    DeviceManager::instance().getDevice(std::make_shared<HoloDevice>(d.display->host(), false, d.name()));
    // The prompts are parked here instead of being answered inside the handler. That gives the
    // test time to look at the order of the questions and at run() while one is still open.
    std::deque<PasswordRequest> pending;
    QStringList asked;
    const auto prompt = PasswordPrompts::install([&](PasswordRequest request) {
        asked << request.deviceName();
        pending.push_back(request);
    });
    // The request is copied and taken off the queue before it is answered, because a refused
    // password leads to another request for the same display. ASSERT_TRUE only leaves this lambda,
    // so the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    auto answer = [&](const QString& password) {
        ASSERT_TRUE(drive([&] { return !pending.empty(); }));
        const PasswordRequest request = pending.front();
        pending.pop_front();
        EXPECT_TRUE(request.submit(password));
    };
    auto vm = open({{&a, &b}, {&c, &d}});
    auto action = UnionMaskAction::closeMask(vm);

    ASSERT_NO_FATAL_FAILURE(answer("00000000"));  // b refuses it and is asked again
    ASSERT_TRUE(drive([&] { return toasted("passwordError"); }));
    ASSERT_NO_FATAL_FAILURE(answer("12345678"));
    // The next prompt is c's, which shows that b's second answer was accepted. a has had its
    // password from the start, yet there must be no run for it either.
    ASSERT_TRUE(drive([&] { return !pending.empty(); }));
    EXPECT_EQ(asked, (QStringList{b.name(), b.name(), c.name()})) << "one display after another";
    EXPECT_EQ(action->run(), nullptr) << "nothing runs before every password is given";
    ASSERT_NO_FATAL_FAILURE(answer("12345678"));

    ASSERT_TRUE(drive([&] { return settled(action->run()); }));
    EXPECT_EQ(asked, (QStringList{b.name(), b.name(), c.name()})) << "exactly the missing passwords";
    for (const LoopDisplay* each : {&a, &b, &c, &d}) {
        SCOPED_TRACE(each->name().toStdString());
        EXPECT_EQ(action->run()->progress(each->name()), 100);
        EXPECT_EQ(settings(*each), (Sent{{0x22, 0}}));
    }
    for (const LoopDisplay* typed : {&b, &c})
        EXPECT_EQ(platform.secrets->values.value(PcSpUtil::displayPasswordKey(typed->name(), typed->display->host())),
                  "12345678")
            << "kept for the name and the address";
    EXPECT_FALSE(toasted("setDevicePassword"));
}

TEST_F(UnionMaskTest, MaskSettingProgramsEachLayerFromItsNeighboursOffsets) {
    // 2 x 2 without the height flag: [1,1] and [2,2] behind, [1,2] and [2,1] in front.
    LoopDisplay& a = add("Orvanta_KE51_ma", "127.0.0.63", 4, -2);
    LoopDisplay& b = add("Orvanta_KE51_mb", "127.0.0.64", -6, -2);
    LoopDisplay& c = add("Orvanta_KE51_mc", "127.0.0.65", 10, 0);
    LoopDisplay& d = add("Orvanta_KE51_md", "127.0.0.66", 0, 5);
    auto vm = open({{&a, &b}, {&c, &d}});
    runEntry(vm, UnionMenu::mask, "maskSetting");
    ASSERT_TRUE(waitUntil([] { return BusyOverlay::isShowing(); }));
    EXPECT_EQ(BusyOverlay::status(), "loading");
    ASSERT_TRUE(drive([] { return openDialog("deviceProgressBox") != nullptr; }));
    EXPECT_FALSE(BusyOverlay::isShowing()) << "the overlay goes once every offset is read";
    // The front displays are asked for their offsets too, although their own frames don't use
    // them: the back layer's angles and distances are worked out from both ends.
    for (LoopDisplay* x : {&a, &b, &c, &d}) EXPECT_EQ(x->display->framesWithCode(0x2E).size(), 1);

    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_TRUE(drive([&] {
        return std::all_of(displays.begin(), displays.end(), [&](const LoopDisplay& x) {
            const auto row = shownRow(box, x.name());
            return row && row->percent == 100;
        });
    }));
    // a: the right neighbour b and the bottom neighbour c; d: the top b and the left c.
    // Sides without a neighbour get angle 0; a and b at the same height below 0 give a
    // right angle of a whole turn, sent as 2048.
    EXPECT_EQ(settings(a), (Sent{{0x22, 2}, {0x24, 313}, {0x25, 50}, {0x28, 0}, {0x29, 1023}, {0x2C, 1538},
                                 {0x2D, 731}, {0x2A, 0}, {0x2B, 1023}, {0x26, 2048}, {0x27, 715}}));
    // Centred neighbours are 729 apart in these units, as the retry test shows. c at x 10 and d at
    // x 0 are 10 closer, which gives 715, the same as a with b (4 and -6). b at y -2 and d at y 5
    // are 7 further apart, which gives 738; a and c, 2 further apart, give 731. The angles lean by
    // the offset across: 514 instead of 512, 1022 instead of 1024.
    EXPECT_EQ(settings(d), (Sent{{0x22, 2}, {0x24, 313}, {0x25, 50}, {0x28, 514}, {0x29, 738}, {0x2C, 0},
                                 {0x2D, 1023}, {0x2A, 1022}, {0x2B, 715}, {0x26, 0}, {0x27, 1023}}));
    EXPECT_EQ(settings(b), kFront);
    EXPECT_EQ(settings(c), kFront);
    for (const ShownRow& r : shownRows(box)) EXPECT_FALSE(r.retryShown) << r.name.toStdString();
    EXPECT_TRUE(toastLog.list.isEmpty());
    // The flag on each device must be down again at the end, for the front layer as well as the
    // back.
    for (LoopDisplay* x : {&a, &b, &c, &d}) {
        EXPECT_FALSE(DeviceManager::instance().deviceMap.value(x->name())->isSettingMask);
    }
}

TEST_F(UnionMaskTest, OneUnreadOffsetStopsTheWholeMaskSetting) {
    QList<LoopDisplay*> five;
    for (int i = 0; i < 5; ++i) five << &add(QStringLiteral("Orvanta_KE51_r%1").arg(i), QStringLiteral("127.0.0.%1").arg(67 + i));
    // The fourth of five stays silent. The fifth is asked all the same, and each display is asked
    // just once, so one failed reading neither cuts the others short nor is repeated.
    five[3]->display->addFault(fake::FakeFault::silence(), 0x2E);
    auto vm = open({{five[0], five[1], five[2], five[3], five[4]}});
    runEntry(vm, UnionMenu::mask, "maskSetting");
    ASSERT_TRUE(drive([&] { return toasted("dataAqFailed"); }));
    for (LoopDisplay* x : five) {
        EXPECT_EQ(x->display->framesWithCode(0x2E).size(), 1);
        EXPECT_TRUE(settings(*x).isEmpty()) << "no display is programmed";
    }
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
}

TEST_F(UnionMaskTest, ARetryOfAMaskRowSendsOnlyTheFailedCommandsAfterThePause) {
    LoopDisplay& back = add("Orvanta_KE51_ra", "127.0.0.72");
    LoopDisplay& front = add("Orvanta_KE51_rb", "127.0.0.73");
    // 0x27 is the last of the back layer's eleven codes. The eleven share the upper half of the
    // row: after ten of them 50 + 500 / 11 is 95.45, shown as 95. The fault is used up by the
    // first 0x27, so the retry gets through without it being removed.
    back.display->addFault(fake::FakeFault::silence(), 0x27);
    auto vm = open({{&back, &front}});
    auto action = UnionMaskAction::maskSetting(vm);
    ASSERT_TRUE(drive([&] { return settled(action->run()); }));
    const auto run = action->run();
    EXPECT_EQ(run->result(back.name()), false);
    EXPECT_EQ(run->progress(back.name()), 95) << "the row keeps its last percent";
    EXPECT_EQ(run->progress(front.name()), 100);
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_TRUE(rowShows(box, back.name(), 95, true));

    // The log keeps everything since the start, so the length before the retry marks where the
    // retry's own frames begin.
    const qsizetype before = settings(back).size();
    const qint64 start = hand.nowMs();
    shownRow(box, back.name())->retry->tap();
    EXPECT_EQ(run->progress(back.name()), 50) << "0 for the retry, then 50 as the step starts";
    ASSERT_TRUE(drive([&] { return run->progress(back.name()) == 100; }));
    // A retried row waits for the pause before it sends, even with a single command left. The time
    // is read from the hand's clock.
    EXPECT_GE(hand.nowMs() - start, MaskSequence::pauseMs);
    EXPECT_EQ(settings(back).mid(before), (Sent{{0x27, 729}})) << "the right side faces the front display";
    EXPECT_TRUE(rowShows(box, back.name(), 100, false));
    EXPECT_EQ(settings(front), kFront) << "a retry touches its own display only";
}

// The dialog's cancel: the commands on their way answer, those after the pause are
// never sent, no retry is offered and the button says the run was cancelled.
TEST_F(UnionMaskTest, CancelDuringThePauseSendsNothingMoreAndOffersNoRetry) {
    LoopDisplay& back = add("Orvanta_KE51_ca", "127.0.0.74");
    LoopDisplay& front = add("Orvanta_KE51_cb", "127.0.0.75");
    auto vm = open({{&back, &front}});
    auto action = UnionMaskAction::maskSetting(vm);
    // Cancelled while the pause runs: the commands before it are on their way.
    const qint64 start = hand.nowMs();
    // One setting received is enough to know that the first group is on its way. The check after
    // it makes sure that the pause isn't over yet, as the commands behind it would otherwise be
    // sent and the count of seven would be wrong.
    ASSERT_TRUE(drive([&] { return action->run() && !settings(back).isEmpty(); }));
    ASSERT_LT(hand.nowMs() - start, MaskSequence::pauseMs);
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    auto* cancel = box->findChild<QPushButton*>("deviceProgressCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "cancel");
    cancel->click();
    const auto run = action->run();
    EXPECT_TRUE(run->isCancelled());
    ASSERT_TRUE(drive([&] { return settled(run); }));
    // Seven of eleven: the mode, the two values common to both layers, and two codes each for top
    // and bottom. Left and right come after the pause. The front display has three commands in
    // all, none behind the pause, so it still reaches 100.
    EXPECT_EQ(settings(back).size(), 7) << "the top and bottom masks, nothing after the pause";
    EXPECT_EQ(run->result(back.name()), false);
    EXPECT_EQ(run->progress(front.name()), 100) << "what was on its way finished";
    turn();
    for (const ShownRow& r : shownRows(box)) EXPECT_FALSE(r.retryShown) << r.name.toStdString();
    EXPECT_FALSE(run->retry(back.name()));
    // The button is looked up again, so the check doesn't rely on the dialog keeping the same
    // widget when its text changes.
    cancel = box->findChild<QPushButton*>("deviceProgressCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "cancelled");
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(run->cancel()) << "once";
    EXPECT_TRUE(toastLog.list.isEmpty()) << "no failure toast";
}

TEST_F(UnionMaskTest, CloseMaskSwitchesTheMaskOffAndRetriesAFailedRow) {
    LoopDisplay& a = add("Orvanta_KE51_ca", "127.0.0.74");
    LoopDisplay& b = add("Orvanta_KE51_cb", "127.0.0.75");
    LoopDisplay& c = add("Orvanta_KE51_cc", "127.0.0.76");
    // Starting from mode 2 makes the later 0 a sign that the command arrived.
    for (LoopDisplay* x : {&a, &b, &c}) x->display->state().maskMode = 2;
    b.display->addFault(fake::FakeFault::closeConnection(), 0x22);
    auto vm = open({{&a, &b, &c}});
    auto action = UnionMaskAction::closeMask(vm);
    ASSERT_TRUE(drive([&] { return settled(action->run()); }));
    const auto run = action->run();
    EXPECT_EQ(run->titleKey(), "closeMask");
    EXPECT_EQ(run->progress(a.name()), 100);
    EXPECT_EQ(run->progress(c.name()), 100);
    // Switching the mask off is one command, so a row goes from 0 to 100 with nothing between.
    EXPECT_EQ(run->progress(b.name()), 0) << "no partial progress";
    EXPECT_EQ(run->result(b.name()), false);
    EXPECT_EQ(a.display->state().maskMode, 0);

    // Set to 2 once more so that the 0 after the retry can only come from the retry, whatever the
    // broken connection did to the display.
    b.display->state().maskMode = 2;
    ASSERT_TRUE(run->retry(b.name()));
    ASSERT_TRUE(drive([&] { return run->progress(b.name()) == 100; }));
    EXPECT_EQ(b.display->state().maskMode, 0);
    EXPECT_EQ(settings(a), (Sent{{0x22, 0}}));
}

TEST_F(UnionMaskTest, ResetStopsTheHostCentresOpensEveryMaskAndStartsTheHostAgain) {
    // Both passes run in one fixture, so the tag and the base address keep the second four
    // displays apart from the first in name and address. The flag swaps the layers: without it a
    // and d are behind, with it b and c are.
    for (const bool heightFlag : {false, true}) {
        SCOPED_TRACE(heightFlag);
        const QString tag = heightFlag ? "h" : "n";
        const int base = heightFlag ? 90 : 80;
        LoopDisplay& a = add("Orvanta_KE51_za" + tag, QStringLiteral("127.0.0.%1").arg(base), 7, -9);
        LoopDisplay& b = add("Orvanta_KE51_zb" + tag, QStringLiteral("127.0.0.%1").arg(base + 1));
        LoopDisplay& c = add("Orvanta_KE52_zc" + tag, QStringLiteral("127.0.0.%1").arg(base + 2));
        LoopDisplay& d = add("Orvanta_KE51_zd" + tag, QStringLiteral("127.0.0.%1").arg(base + 3));
        auto vm = open({{&a, &b}, {&c, &d}}, heightFlag);
        vm->setDeviceRun(true);
        auto action = UnionResetAction::start(vm);
        ASSERT_TRUE(waitUntil([] { return BusyOverlay::isShowing(); }));
        EXPECT_EQ(BusyOverlay::status(), "loading");
        QHash<QString, QList<int>> seen;
        // The action's run can be settled before the host is back, so both are awaited. The view
        // model's own state follows the host's reply and is awaited separately below.
        ASSERT_TRUE(driveRecording(action, seen, [&] { return a.display->state().runStatus == 1 && settled(action->run()); }));
        EXPECT_FALSE(BusyOverlay::isShowing());
        EXPECT_EQ(action->run()->titleKey(), "oneKeyReset");
        ASSERT_TRUE(drive([&] { return vm->deviceRunning.value(); }));

        // The host is stopped before any display is touched, and started after the last.
        const QList<fake::ReceivedFrame> stops = a.display->framesWithCode(0x02);
        const QList<fake::ReceivedFrame> starts = a.display->framesWithCode(0x01);
        ASSERT_EQ(stops.size(), 1);
        ASSERT_EQ(starts.size(), 1);
        for (LoopDisplay* x : {&a, &b, &c, &d}) {
            for (const fake::ReceivedFrame& f : x->display->frames()) {
                if (f.code < 0x20 || f.code > 0x2D) continue;
                // Strictly later, because the reset waits for the host's answer to the stop before
                // it sends a setting to any display, the host included.
                EXPECT_GT(f.atMs, stops.first().atMs);
                // The start follows the last reply at once: it may land in the same millisecond.
                EXPECT_LE(f.atMs, starts.first().atMs);
            }
        }
        const Sent centred{{0x20, 128}, {0x21, 128}};
        // KE52 in front keeps its own inner diameter; behind, no scaling of the open sides.
        const Sent frontKe52{{0x22, 1}, {0x24, 330}, {0x25, 50}};
        // c is the only KE52 and differs just in 0x24, the second frame: 333 behind and 330 in
        // front, where a KE51 gets 313 in both layers.
        Sent backKe52 = kOpenBack;
        backKe52[1] = {0x24, 333};
        // The two offsets fill the lower half at 25 each and the mask commands share the upper
        // half, rounded down. In front there are three: 50 + 50 / 3 is 66, 50 + 100 / 3 is 83,
        // then 100. Behind there are eleven, so the first step goes to 54.
        const QList<int> frontSteps{0, 25, 50, 66, 83, 100};
        const QList<int> backSteps{0, 25, 50, 54, 59, 63, 68, 72, 77, 81, 86, 90, 95, 100};
        const bool aFront = heightFlag;  // [1,1]: equal parity is the back layer unless the flag swaps it
        EXPECT_EQ(settings(a), centred + (aFront ? kFront : kOpenBack));
        EXPECT_EQ(settings(d), centred + (aFront ? kFront : kOpenBack));
        EXPECT_EQ(settings(b), centred + (aFront ? kOpenBack : kFront));
        EXPECT_EQ(settings(c), centred + (aFront ? backKe52 : frontKe52));
        EXPECT_EQ(seen.value(a.name()), aFront ? frontSteps : backSteps);
        EXPECT_EQ(seen.value(b.name()), aFront ? backSteps : frontSteps);
        EXPECT_TRUE(toastLog.list.isEmpty());
        while (Navigator::instance().dialogCount() > 0) Navigator::instance().back();
    }
}

TEST_F(UnionMaskTest, TheHostStaysStoppedUntilEveryFailedDisplayHasBeenRetried) {
    LoopDisplay& host = add("Orvanta_KE51_fh", "127.0.0.100");
    LoopDisplay& x = add("Orvanta_KE51_fx", "127.0.0.101");
    LoopDisplay& y = add("Orvanta_KE51_fy", "127.0.0.102");
    // x loses its connection at the very first offset, so it has no progress at all. y takes both
    // offsets and fails only at its top side. The two retries therefore start from different
    // points.
    x.display->addFault(fake::FakeFault::closeConnection(), 0x20);
    y.display->addFault(fake::FakeFault::silence(), 0x28);
    y.display->addFault(fake::FakeFault::silence(), 0x29);
    // y at [1,3] is in the back layer.
    auto vm = open({{&host, &x, &y}});
    auto action = UnionResetAction::start(vm);
    ASSERT_TRUE(drive([&] { return settled(action->run()); }));
    const auto run = action->run();
    EXPECT_EQ(run->result(x.name()), false);
    EXPECT_EQ(run->progress(x.name()), 0) << "the offset failed before any progress";
    EXPECT_EQ(run->result(y.name()), false);
    // Two of eleven codes failed, and still the row is at 95 and not at the 90 that nine successes
    // would give. The percent counts the commands gone through, failed ones included, and 100 is
    // kept for a row without failures.
    EXPECT_EQ(run->progress(y.name()), 95);
    EXPECT_TRUE(host.display->framesWithCode(0x01).isEmpty());
    EXPECT_EQ(host.display->state().runStatus, 0);

    ASSERT_TRUE(run->retry(x.name()));
    ASSERT_TRUE(drive([&] { return run->progress(x.name()) == 100; }));
    // Gives a start that was queued too early the chance to go out before the host's log is
    // checked.
    EXPECT_TRUE(drainQueued());
    EXPECT_TRUE(host.display->framesWithCode(0x01).isEmpty()) << "y has not finished";

    const qsizetype before = settings(y).size();
    ASSERT_TRUE(run->retry(y.name()));
    QHash<QString, QList<int>> seen;
    ASSERT_TRUE(driveRecording(action, seen, [&] { return run->progress(y.name()) == 100; }));
    EXPECT_EQ(settings(y).mid(before), (Sent{{0x20, 128}, {0x21, 128}, {0x28, 512}, {0x29, 1023}}))
        << "the offsets again, then only the codes that failed";
    // Only two mask codes are left for the upper half, so each is worth 25. The two offsets are
    // sent again and take up the lower half as before.
    EXPECT_EQ(seen.value(y.name()), (QList<int>{0, 25, 50, 75, 100}));
    ASSERT_TRUE(drive([&] { return vm->deviceRunning.value(); }));
    // One start for the whole reset, although the run finished in three stages: the first attempt,
    // x's retry and y's.
    EXPECT_EQ(host.display->framesWithCode(0x01).size(), 1);
}

TEST_F(UnionMaskTest, AHostThatDoesNotStopEndsTheResetAndOneThatDoesNotStartIsLeft) {
    LoopDisplay& host = add("Orvanta_KE51_sh", "127.0.0.103");
    LoopDisplay& other = add("Orvanta_KE51_so", "127.0.0.104");
    host.display->addFault(fake::FakeFault::silence(), 0x02);
    auto vm = open({{&host, &other}});
    vm->setDeviceRun(true);
    runEntry(vm, UnionMenu::screenCorrect, "oneKeyReset");
    ASSERT_TRUE(drive([&] { return toasted("executeFailed"); }));
    EXPECT_FALSE(BusyOverlay::isShowing());
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // The host was contacted for the stop, so only its settings can be checked. The other display
    // must not even have been connected to.
    EXPECT_TRUE(settings(host).isEmpty() && untouched(other)) << "nothing else is sent";
    EXPECT_TRUE(vm->deviceRunning.value());

    host.display->addFault(fake::FakeFault::silence(), 0x01);
    // The stop works this time, since its fault was used up by the first attempt. The reset goes
    // through and only the start at the end stays without an answer.
    auto action = UnionResetAction::start(vm);
    ASSERT_TRUE(drive([&] { return settled(action->run()) && host.display->framesWithCode(0x01).size() == 1; }));
    // The start has been received but not answered at this point. Waiting until the host has no
    // pending command lets it time out first; the switch would otherwise be checked before the
    // start had failed.
    ASSERT_TRUE(drive([&] {
        auto d = DeviceManager::instance().deviceMap.value(host.name());
        return d && d->pendingCommands().isEmpty();
    }));
    EXPECT_FALSE(vm->deviceRunning.value()) << "a start that fails leaves the switch stopped";
    // The log isn't cleared between the two resets, so the single message is the one from the
    // failed stop.
    EXPECT_EQ(toastLog.messages(), QStringList{"executeFailed"}) << "and says nothing";
}
