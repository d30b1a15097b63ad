// The union screen's state: reading the layouts, opening one, the host's run switch,
// deleting, the menus and the address update.
#include "union_support.h"

#include <QLabel>
#include <QPushButton>

using namespace union_test;

namespace {
// Drives the union screen's view model through its public calls and checks its observable values,
// the layout files on disk, the toasts, and the frames that loopback displays receive. Device and
// search answers mostly come on later turns of the event loop, so tests wait for a condition
// before checking. DeviceManager and Navigator are shared singletons, so tests that loop over
// cases release the devices after each pass. kPair, the usual layout, has size 1,2 and its host in
// the first line, then cells at 1,1 and 1,2; the host is itself the second cell.
const QByteArray kPair = "1,2,0,Orvanta_KE51_h,127.0.0.42\nOrvanta_KE51_c,127.0.0.41,1,1\nOrvanta_KE51_h,127.0.0.42,1,2\n";

class UnionViewModelTest : public UnionFixture {
protected:
    // Writes the text to disk and parses that same text under the file's path, so the layout and
    // its file agree. A failed parse is recorded, and an empty layout is returned so that the test
    // can go on.
    UnionDataModel layoutFrom(const QByteArray& text, const QString& fileName = "pair.txt") {
        writeFile(fileName, text);
        std::optional<UnionDataModel> layout = UnionLayoutFile::parse(text, pathOf(fileName));
        EXPECT_TRUE(layout);
        return layout.value_or(UnionDataModel{});
    }
    // An unknown name gives a null pointer and adds no entry, so looking does not disturb tests
    // that expect an empty map.
    static std::shared_ptr<HoloDevice> registered(const QString& name) {
        return DeviceManager::instance().deviceMap.value(name);
    }
    // Waits until the registered connection of `name` has nothing pending.
    static bool idle(const QString& name) {
        // The device is looked up again at each poll, so one registered late is still found. An
        // unregistered name counts as not idle and runs into the 8 second limit.
        return waitUntil([&] {
            auto d = registered(name);
            return d && d->pendingCommands().isEmpty() && d->waitingRequests() == 0;
        }, 8000);
    }
};

// A searcher that answers when told to.
struct HeldSearch {
    int started = 0;
    // Empty until a search has started; a later search replaces the callback held here.
    UnionModel::SearchDone done;
    UnionModel::Searcher searcher() {
        // The lambda points back at this object, which therefore has to be alive whenever the
        // model starts a search.
        return [this](UnionModel::SearchDone d) {
            ++started;
            done = std::move(d);
        };
    }
};
}  // namespace

TEST_F(UnionViewModelTest, ReadsTheLayoutsAtStartAndLeavesOutWhatItCannotRead) {
    auto empty = makeViewModel();
    EXPECT_TRUE(empty->unionDataList.value().isEmpty()) << "no UnionData folder yet";
    EXPECT_FALSE(QDir(folder()).exists()) << "nothing creates the folder at start";

    writeFile("pair.txt", kPair);
    writeFile("noheader.txt", "\n" + kPair);
    writeFile("huge.txt", "101,1,0,H,1\nH,1,1,1\n");
    writeFile("short.txt", "1,1\n");
    // Only the layouts' own names: a writer's leftover beside a layout, or a layout's
    // text under another name, is no layout.
    writeFile("pair.txt.ACSRTL", kPair);
    writeFile("pair.layout", kPair);
    writeFile("pair", kPair);
    auto vm = makeViewModel();
    ASSERT_EQ(vm->unionDataList.value().size(), 1);
    const UnionDataModel& pair = vm->unionDataList.value().first();
    EXPECT_EQ(pair.name, "pair");
    EXPECT_EQ(pair.host->wifiName, "Orvanta_KE51_h");
    EXPECT_EQ(vm->unionPageType.value(), UnionPageType::add);
    EXPECT_FALSE(vm->masterDevice);
}

TEST_F(UnionViewModelTest, OpeningReadsTheHostsRunState) {
    for (const int runStatus : {1, 0}) {
        SCOPED_TRACE(runStatus);
        const QString name = QStringLiteral("Orvanta_KE51_run%1").arg(runStatus);
        LoopDisplay& host = addDisplay(name, QStringLiteral("127.0.0.%1").arg(43 + runStatus), runStatus);
        UnionDataModel layout;
        layout.path = pathOf("one.txt");
        layout.name = "one";
        layout.rows = layout.columns = 1;
        layout.host = display(name, host.display->host());
        // The host doubles as the only cell, so this display is the only one the layout names.
        layout.setCell({1, 1}, *layout.host);

        auto vm = makeViewModel();
        vm->setDeviceRun(runStatus == 0);  // the opposite, to see the change
        ASSERT_TRUE(vm->setCurrentUnionDataModel(layout));
        EXPECT_EQ(vm->currentUnionDataModel.value(), layout) << "opened at once";
        EXPECT_EQ(vm->masterDevice, layout.host);
        ASSERT_TRUE(waitUntil([&] { return vm->deviceRunning.value() == (runStatus == 1); }, 8000));
        // Exactly one 0x0A frame means the run state was asked for once, with no repeat.
        EXPECT_EQ(host.display->framesWithCode(0x0A).size(), 1);
        EXPECT_TRUE(toastLog.list.isEmpty());
        // The manager outlives the pass, so its connection is dropped here before the next display
        // is set up.
        DeviceManager::instance().releaseAllDevice();
    }
}

TEST_F(UnionViewModelTest, AHostThatDoesNotAnswerLeavesTheRunStateAndSaysSo) {
    LoopDisplay& host = addDisplay("Orvanta_KE51_mute", "127.0.0.45");
    // The display still receives 0x0A but sends nothing back, so the request can only end by its
    // time-out.
    host.display->addFault(fake::FakeFault::silence(), 0x0A);
    UnionDataModel layout = layoutFrom("1,1,0,Orvanta_KE51_mute,127.0.0.45\nOrvanta_KE51_mute,127.0.0.45,1,1\n");
    auto vm = makeViewModel();
    // Starting from true shows that a failed read keeps the old value; a reset to false would be
    // caught below.
    vm->setDeviceRun(true);
    ASSERT_TRUE(vm->setCurrentUnionDataModel(layout));
    ASSERT_TRUE(waitUntil([&] { return toasted("configReadFail"); }, 8000));
    EXPECT_TRUE(vm->deviceRunning.value());
    EXPECT_EQ(vm->currentUnionDataModel.value(), layout) << "opened all the same";
}

TEST_F(UnionViewModelTest, ALayoutWithoutHostIsNotOpened) {
    auto vm = makeViewModel();
    UnionDataModel opened = layoutFrom(kPair);
    // Assigned directly instead of through setCurrentUnionDataModel, so that no display is
    // contacted and the empty device map below proves something.
    vm->currentUnionDataModel = opened;
    UnionDataModel noHost = opened;
    noHost.host.reset();
    noHost.name = "other";
    EXPECT_FALSE(vm->setCurrentUnionDataModel(noHost));
    EXPECT_EQ(vm->currentUnionDataModel.value(), opened);
    EXPECT_FALSE(vm->masterDevice);
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty()) << "no display contacted";
}

// The first host runs (1) and answers after 600 ms; the second is stopped (0) and answers at once.
// If the late answer were applied, deviceRunning would end up true although the open layout's host
// is stopped.
TEST_F(UnionViewModelTest, ALateReplyForAnEarlierLayoutDoesNotSetTheRunState) {
    link.passwordReplyTimeoutMs = 6000;  // the late reply still comes in time
    LoopDisplay& slow = addDisplay("Orvanta_KE51_slow", "127.0.0.46", 1);
    slow.display->addFault(fake::FakeFault::late(600), 0x0A);
    addDisplay("Orvanta_KE51_fast", "127.0.0.47", 0);
    const UnionDataModel first = layoutFrom("1,1,0,Orvanta_KE51_slow,127.0.0.46\nOrvanta_KE51_slow,127.0.0.46,1,1\n", "a.txt");
    const UnionDataModel second = layoutFrom("1,1,0,Orvanta_KE51_fast,127.0.0.47\nOrvanta_KE51_fast,127.0.0.47,1,1\n", "b.txt");
    auto vm = makeViewModel();
    vm->setCurrentUnionDataModel(first);
    vm->setCurrentUnionDataModel(second);
    // The slow reply has gone out and its request is no longer pending: it was answered.
    ASSERT_TRUE(waitUntil([&] {
        // Looks at what the fake has sent, which does not yet prove that the reply was received;
        // the idle checks below cover that.
        for (const fake::SentReply& r : slow.display->replies())
            if (r.code == 0x0A) return true;
        return false;
    }, 8000));
    ASSERT_TRUE(idle("Orvanta_KE51_slow"));
    ASSERT_TRUE(idle("Orvanta_KE51_fast"));
    // Lets callbacks still queued run, so a wrong late assignment would have happened before the
    // value is checked.
    turn();
    EXPECT_FALSE(vm->deviceRunning.value()) << "the open layout's host is stopped";
    EXPECT_EQ(vm->masterDevice->wifiName, "Orvanta_KE51_fast");
}

TEST_F(UnionViewModelTest, TheRunSwitchStartsAndStopsTheHostOnly) {
    LoopDisplay& cell = addDisplay("Orvanta_KE51_c", "127.0.0.41", 1);
    LoopDisplay& host = addDisplay("Orvanta_KE51_h", "127.0.0.42", 1);
    auto vm = makeViewModel();
    // Layout, host and run state are set by hand, which skips the read that opening would do and
    // leaves the switch as the only traffic.
    vm->currentUnionDataModel = layoutFrom(kPair);
    vm->masterDevice = vm->currentUnionDataModel.value().host;
    vm->deviceRunning = true;
    int notified = 0;
    vm->addListener(UnionViewModel::deviceRunStatusId, [&] { ++notified; });

    // With the second argument true the host itself is switched, not just the value shown.
    vm->setDeviceRun(false, true);
    EXPECT_FALSE(vm->deviceRunning.value()) << "shown before the reply";
    ASSERT_TRUE(waitUntil([&] { return notified > 0; }));
    ASSERT_TRUE(waitUntil([&] { return host.display->state().runStatus == 0; }, 8000));
    // Waits for the first switch to be answered, so the next one starts on a quiet connection.
    ASSERT_TRUE(idle("Orvanta_KE51_h"));
    vm->setDeviceRun(true, true);
    ASSERT_TRUE(waitUntil([&] { return host.display->state().runStatus == 1; }, 8000));
    ASSERT_TRUE(idle("Orvanta_KE51_h"));
    EXPECT_TRUE(vm->deviceRunning.value());
    EXPECT_TRUE(cell.display->frames().isEmpty()) << "only the host is switched";
    EXPECT_TRUE(toastLog.list.isEmpty());
}

TEST_F(UnionViewModelTest, ARefusedRunSwitchGoesBack) {
    LoopDisplay& host = addDisplay("Orvanta_KE51_h", "127.0.0.42", 1);
    // The refusal is simulated by silence: 0x02 gets no answer, so the switch fails by time-out.
    host.display->addFault(fake::FakeFault::silence(), 0x02);
    auto vm = makeViewModel();
    vm->currentUnionDataModel = layoutFrom(kPair);
    vm->masterDevice = vm->currentUnionDataModel.value().host;
    vm->deviceRunning = true;
    vm->setDeviceRun(false, true);
    // The new value shows at once. After the failure toast it must be back at true, so the same
    // field is checked on both sides of the wait.
    EXPECT_FALSE(vm->deviceRunning.value());
    ASSERT_TRUE(waitUntil([&] { return toasted("startDeviceFail"); }, 8000));
    EXPECT_TRUE(vm->deviceRunning.value());
}

TEST_F(UnionViewModelTest, DeletingAsksFirstAndKeepsTheOpenLayout) {
    writeFile("pair.txt", kPair);
    writeFile("other.txt", kPair);
    auto vm = makeViewModel();
    const UnionDataModel pair = *listed(*vm, "pair");
    vm->currentUnionDataModel = pair;

    // Clicks a button of the top dialog by its object name. A failed ASSERT in here leaves only
    // the lambda, not the test, so the checks after each press still run.
    auto press = [](const char* button) {
        QWidget* dialog = Navigator::instance().topDialog();
        ASSERT_NE(dialog, nullptr);
        auto* b = dialog->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr);
        b->click();
    };
    vm->deleteUnionData(pair);
    QWidget* dialog = Navigator::instance().topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("dialogContent")->text(), "deleteFileTip1 pair ?");
    press("cancelButton");
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_TRUE(exists("pair.txt"));

    vm->deleteUnionData(pair);
    press("sureButton");
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_FALSE(exists("pair.txt"));
    EXPECT_TRUE(exists("other.txt"));
    EXPECT_FALSE(listed(*vm, "pair"));
    EXPECT_TRUE(listed(*vm, "other"));
    EXPECT_EQ(vm->currentUnionDataModel.value(), pair) << "the open layout stays open";

    // A file that is already gone: nothing to delete, the list is read again.
    QFile::remove(pathOf("other.txt"));
    // The file was removed behind the view model's back, so the list still holds the entry and it
    // can be dereferenced here.
    vm->deleteUnionData(*listed(*vm, "other"));
    press("sureButton");
    EXPECT_TRUE(vm->unionDataList.value().isEmpty());

    // Only files of the layouts folder are ever removed.
    const QString outside = GlobalConfig::appSupportPath + "/keep.txt";
    // Opening for writing creates the file, and the temporary object closes it again at the end of
    // the statement.
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    UnionDataModel stray = pair;
    // The path begins with the layouts folder but leads out of it through "..", so comparing only
    // the start of the path would let this delete through.
    stray.path = GlobalConfig::unionDataPath + "/../keep.txt";
    vm->deleteUnionData(stray);
    press("sureButton");
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(UnionViewModelTest, OneMenuIsOpenAtATime) {
    auto vm = makeViewModel();
    vm->showSetBackgroundMenu(10, 20, 30);
    ASSERT_TRUE(vm->backgroundMenuEntry);
    EXPECT_EQ(*vm->backgroundMenuEntry, (UnionMenuEntry{UnionMenu::background, 10, 20, 30}));
    EXPECT_EQ(vm->menuEntries, QList<UnionMenuEntry>{*vm->backgroundMenuEntry});
    vm->showSetBackgroundMenu(10, 20, 30);
    EXPECT_FALSE(vm->backgroundMenuEntry) << "the same button closes it";
    EXPECT_TRUE(vm->menuEntries.isEmpty());

    vm->showSetBackgroundMenu(10, 20, 30);
    // Opening a different menu replaces the open one: the background entry is gone and the list
    // still has one element.
    vm->showSetMaskMenu(50, 20, 40);
    EXPECT_FALSE(vm->backgroundMenuEntry);
    ASSERT_TRUE(vm->maskMenuEntry);
    EXPECT_EQ(vm->menuEntries.size(), 1);
    vm->setDeviceRun(true);
    EXPECT_TRUE(vm->maskMenuEntry) << "the run switch leaves the menu open";

    vm->showGuide();
    EXPECT_TRUE(vm->menuEntries.isEmpty());
    EXPECT_EQ(vm->unionPageType.value(), UnionPageType::guide);

    for (const auto& open : std::vector<std::function<void()>>{
             [&] { vm->showUploadVideoMenu(1, 2, 3); }, [&] { vm->showScreenCorrectMenu(1, 2, 3); }}) {
        open();
        EXPECT_EQ(vm->menuEntries.size(), 1);
        // Runs once per pass on the same view model, so the second menu also shows that menus can
        // be opened again after destroy.
        vm->destroy();
        EXPECT_TRUE(vm->menuEntries.isEmpty());
        EXPECT_FALSE(vm->uploadMenuEntry || vm->screenCorrectMenuEntry);
    }
}

TEST_F(UnionViewModelTest, ACellsPageIsShownForItsDisplay) {
    auto vm = makeViewModel();
    // The cell's device is built from the name and address alone and is not registered with
    // DeviceManager.
    vm->showCellPage(display("Orvanta_KE51_c", "127.0.0.41"), UnionPageType::playList);
    ASSERT_NE(vm->cellDevice, nullptr);
    EXPECT_EQ(vm->cellDevice->name, "Orvanta_KE51_c");
    EXPECT_EQ(vm->cellDevice->ip, "127.0.0.41");
    EXPECT_TRUE(vm->cellDevice->isNet);
    EXPECT_EQ(vm->unionPageType.value(), UnionPageType::playList);
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty()) << "nothing contacted";
}

// The address update against a search that answers what the test says. A display
// moves only to an address the program trusts for its name: one with a kept password
// or the known-displays file's.
TEST_F(UnionViewModelTest, TheAddressUpdateAppliesWhatTheSearchFound) {
    struct Case {
        const char* what;
        QByteArray file;
        QList<DeviceInfo> found;
        QList<DeviceInfo> passwordsAt;  // a password kept for the name at the address
        QString known;                  // the known-displays file
        QByteArray expected;            // empty: the file stays as it was
        const char* toast;
        bool success;
    };
    const Case cases[] = {
        {"nothing of the layout found", kPair, {display("Orvanta_KE51_x", "127.0.0.9")}, {}, {}, {}, "noDeviceFound",
         false},
        {"nothing found at all", kPair, {}, {}, {}, {}, "noDeviceFound", false},
        {"a host that is no cell, found after the cells",
         "1,1,0,Orvanta_KE51_h,10.0.0.2\nOrvanta_KE51_c,10.0.0.1,1,1\n",
         {display("Orvanta_KE51_c", "127.0.0.11"), display("Orvanta_KE51_h", "127.0.0.12")},
         {display("Orvanta_KE51_c", "127.0.0.11"), display("Orvanta_KE51_h", "127.0.0.12")}, {},
         "1,1,0,Orvanta_KE51_h,127.0.0.12\nOrvanta_KE51_c,127.0.0.11,1,1\n", "updateSuccess", true},
        {"only one found; names compared exactly", kPair,
         {display("orvanta_ke51_c", "127.0.0.21"), display("Orvanta_KE51_h", "127.0.0.22")},
         {display("orvanta_ke51_c", "127.0.0.21"), display("Orvanta_KE51_h", "127.0.0.22")}, {},
         "1,2,0,Orvanta_KE51_h,127.0.0.22\nOrvanta_KE51_c,127.0.0.41,1,1\nOrvanta_KE51_h,127.0.0.22,1,2\n",
         "updateSuccess", true},
        {"trusted by the known-displays file", kPair, {display("Orvanta_KE51_h", "127.0.0.25")}, {},
         "Orvanta_KE51_h,127.0.0.25\n",
         "1,2,0,Orvanta_KE51_h,127.0.0.25\nOrvanta_KE51_c,127.0.0.41,1,1\nOrvanta_KE51_h,127.0.0.25,1,2\n",
         "updateSuccess", true},
        {"a name from an address the program does not trust moves nothing", kPair,
         {display("Orvanta_KE51_h", "127.0.0.24")}, {display("Orvanta_KE51_c", "127.0.0.24")},
         "Orvanta_KE51_h,127.0.0.26\n", {}, "noDeviceFound", false},
        {"the untrusted one stays, one at its own address counts as found", kPair,
         {display("Orvanta_KE51_h", "127.0.0.23"), display("Orvanta_KE51_c", "127.0.0.41")}, {}, {}, kPair,
         "updateSuccess", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toastLog.list.clear();
        writeFile("pair.txt", c.file);
        platform.secrets->values.clear();
        for (const DeviceInfo& d : c.passwordsAt)
            platform.secrets->values[PcSpUtil::displayPasswordKey(d.wifiName, d.ip)] = "12345678";
        QFile::remove(KnownDisplays::path());
        if (!c.known.isEmpty()) {
            ASSERT_TRUE(KnownDisplays::save(KnownDisplays::parse(c.known)).ok);
        }
        auto vm = makeViewModel();
        vm->currentUnionDataModel = *listed(*vm, "pair");
        vm->masterDevice = vm->currentUnionDataModel.value().host;
        DeviceManager::instance().getDevice(std::make_shared<HoloDevice>("127.0.0.41", true, "Orvanta_KE51_c"));
        const QList<DeviceInfo> found = c.found;
        vm->model().searcher = [found](UnionModel::SearchDone done) { QTimer::singleShot(0, [=] { done(found); }); };
        vm->updateDeviceIp();
        EXPECT_TRUE(vm->isUpdatingIp.value());
        ASSERT_TRUE(waitUntil([&] { return !vm->isUpdatingIp.value(); }));
        EXPECT_TRUE(toasted(c.toast, c.success));
        EXPECT_EQ(toastLog.list.size(), 1);
        EXPECT_EQ(readFile("pair.txt"), c.expected.isEmpty() ? c.file : c.expected);
        EXPECT_EQ(DeviceManager::instance().deviceMap.isEmpty(), c.success) << "connections released after a change";
        if (c.success) {
            EXPECT_EQ(vm->masterDevice, vm->currentUnionDataModel.value().host);
            EXPECT_EQ(listed(*vm, "pair")->host, vm->currentUnionDataModel.value().host) << "the list was read again";
        }
        DeviceManager::instance().releaseAllDevice();
    }
}

TEST_F(UnionViewModelTest, TheAddressUpdateRunsOnceAtATimeAndRewritesTheLayoutsOwnFile) {
    writeFile("plaza.txt", kPair);
    auto vm = makeViewModel();
    vm->currentUnionDataModel = *listed(*vm, "plaza");
    vm->masterDevice = vm->currentUnionDataModel.value().host;
    HeldSearch search;
    vm->model().searcher = search.searcher();
    vm->showSetMaskMenu(1, 2, 3);
    vm->updateDeviceIp();
    EXPECT_TRUE(vm->menuEntries.isEmpty());
    vm->updateDeviceIp();
    EXPECT_EQ(search.started, 1) << "a second press while it runs does nothing";
    ASSERT_TRUE(search.done);
    platform.secrets->values[PcSpUtil::displayPasswordKey("Orvanta_KE51_c", "127.0.0.31")] = "12345678";
    search.done({display("Orvanta_KE51_c", "127.0.0.31")});
    ASSERT_TRUE(waitUntil([&] { return !vm->isUpdatingIp.value(); }));
    EXPECT_EQ(readFile("plaza.txt"),
              "1,2,0,Orvanta_KE51_h,127.0.0.42\nOrvanta_KE51_c,127.0.0.31,1,1\nOrvanta_KE51_h,127.0.0.42,1,2\n");
    vm->updateDeviceIp();
    EXPECT_EQ(search.started, 2);
}

TEST_F(UnionViewModelTest, AnAddressUpdateThatCannotWriteIsNoSuccess) {
    writeFile("pair.txt", kPair);
    auto vm = makeViewModel();
    vm->currentUnionDataModel = *listed(*vm, "pair");
    QFile::remove(pathOf("pair.txt"));
    ASSERT_TRUE(QDir().mkpath(pathOf("pair.txt")));  // the file's place is taken by a folder
    HeldSearch search;
    vm->model().searcher = search.searcher();
    vm->updateDeviceIp();
    platform.secrets->values[PcSpUtil::displayPasswordKey("Orvanta_KE51_h", "127.0.0.32")] = "12345678";
    search.done({display("Orvanta_KE51_h", "127.0.0.32")});
    ASSERT_TRUE(waitUntil([&] { return !vm->isUpdatingIp.value(); }));
    EXPECT_TRUE(toasted("saveFail"));
    EXPECT_FALSE(toasted("updateSuccess", true));
}
