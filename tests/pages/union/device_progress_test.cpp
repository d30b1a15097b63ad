// The per-display progress dialog with delete and clear on several fake displays:
// what each row shows, retry, displays named in several cells, closing the dialog
// while displays still work, and the index and clear questions.
#include "union_page_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "utils/screen_util.h"

using namespace union_test;

namespace {
class DeviceProgressTest : public UnionFixture {
protected:
    void SetUp() override {
        UnionFixture::SetUp();
        loadKeyTable(unionKeys() + QStringList{"deleteVideo", "deleteVideoByIndex", "clearVideos", "clearVideosSure2"});
    }
    // The open layout holds `cells`.
    std::shared_ptr<UnionViewModel> openRow(const QList<const LoopDisplay*>& cells) {
        auto vm = makeViewModel();
        vm->currentUnionDataModel = rowLayout(cells);
        vm->masterDevice = vm->currentUnionDataModel.value().host;
        return vm;
    }
    // Waits until every display of `run` has an outcome.
    static bool allAnswered(const std::shared_ptr<DeviceProgressRun>& run, int timeoutMs = 8000) {
        return waitUntil([&] {
            for (const UnionCell& c : run->cells())
                if (!run->result(c.device.wifiName)) return false;
            return true;
        }, timeoutMs);
    }
    // Waits until the registered connection of `name` has nothing pending.
    static bool idle(const QString& name) {
        return waitUntil([&] {
            auto d = DeviceManager::instance().deviceMap.value(name);
            return d && d->pendingCommands().isEmpty() && d->waitingRequests() == 0;
        }, 8000);
    }
};
}  // namespace

TEST_F(DeviceProgressTest, OneDisplayFailsTheOthersFinishAndARetryRecovers) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_pa", "127.0.0.51");
    LoopDisplay& b = addDisplay("Orvanta_KE51_pb", "127.0.0.52");
    LoopDisplay& c = addDisplay("Orvanta_KE51_pc", "127.0.0.53");
    b.display->addFault(fake::FakeFault::closeConnection(), 0x04);
    auto vm = openRow({&a, &b, &c});

    std::shared_ptr<DeviceProgressRun> run = vm->deleteVideoAt("1");
    ASSERT_NE(run, nullptr);
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    turn();
    for (const ShownRow& r : shownRows(box)) {
        EXPECT_EQ(r.percent, 30) << r.name.toStdString() << ": what the steps wrote at once, in the first frame";
        EXPECT_FALSE(r.retryShown);
    }
    ASSERT_TRUE(allAnswered(run));
    EXPECT_TRUE(rowShows(box, a.name(), 100, false));
    EXPECT_TRUE(rowShows(box, c.name(), 100, false));
    EXPECT_TRUE(rowShows(box, b.name(), 30, true)) << "the failed row keeps its percent and offers a retry";
    for (LoopDisplay* d : {&a, &c}) {
        ASSERT_EQ(d->display->framesWithCode(0x04).size(), 1);
        EXPECT_EQ(d->display->framesWithCode(0x04).first().data, 1) << "the index as typed, play-list form";
        EXPECT_EQ(d->display->state().playList, QStringList{"demo1.mp4,12M,1"});
    }
    EXPECT_TRUE(toastLog.list.isEmpty()) << "a failed display shows no toast";

    // Two presses before the row has redrawn start the display's part once.
    TapArea* retry = shownRow(box, b.name())->retry;
    retry->tap();
    retry->tap();
    EXPECT_EQ(run->progress(b.name()), 30);
    EXPECT_EQ(run->result(b.name()), true) << "the icon hides while the retry runs";
    EXPECT_TRUE(rowShows(box, b.name(), 100, false));
    ASSERT_TRUE(idle(b.name()));
    EXPECT_EQ(b.display->framesWithCode(0x04).size(), 1) << "b had deleted before its link closed: no second delete";
    EXPECT_EQ(b.display->state().playList, QStringList{"demo1.mp4,12M,1"});
    EXPECT_EQ(a.display->framesWithCode(0x0B).size(), 1) << "a retry touches its own display only";
    EXPECT_EQ(c.display->framesWithCode(0x04).size(), 1);
}

TEST_F(DeviceProgressTest, ADisplayInSeveralCellsIsDeletedOnceAndItsRowsAgree) {
    LoopDisplay& twice = addDisplay("Orvanta_KE51_tw", "127.0.0.54");
    LoopDisplay& once = addDisplay("Orvanta_KE51_on", "127.0.0.55");
    twice.display->state().playList = {"a.mp4,1M,1", "b.mp4,1M,1", "c.mp4,1M,1"};
    auto vm = openRow({&twice, &once, &twice});

    // Index 0 twice would delete a and then b: one display gets one delete.
    std::shared_ptr<DeviceProgressRun> run = vm->deleteVideoAt("0");
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(allAnswered(run));
    ASSERT_TRUE(idle(twice.name()));
    EXPECT_EQ(twice.display->framesWithCode(0x04).size(), 1) << "one delete for the display, not one per cell";
    EXPECT_EQ(twice.display->state().playList, (QStringList{"b.mp4,1M,1", "c.mp4,1M,1"}));
    ASSERT_TRUE(waitUntil([&] {
        const QList<ShownRow> rows = shownRows(box);
        return rows.size() == 3 && rows[0].percent == 100 && rows[2].percent == 100;
    })) << "one row per cell; the display's rows show its one outcome";
    Navigator::instance().back();

    // A failure shows on both of its rows, and a retry from either sends once more.
    twice.display->addFault(fake::FakeFault::closeConnection(), 0x04);
    run = vm->deleteVideoAt("0");
    box = openDialog("deviceProgressBox");
    ASSERT_TRUE(allAnswered(run));
    ASSERT_TRUE(rowShows(box, once.name(), 100, false));
    QList<ShownRow> rows;
    ASSERT_TRUE(waitUntil([&] {
        rows = shownRows(box);
        return rows.size() == 3 && rows[0].retryShown && rows[2].retryShown;
    }));
    EXPECT_EQ(rows[0].name, twice.name());
    EXPECT_EQ(rows[2].name, twice.name());
    rows[2].retry->tap();
    ASSERT_TRUE(waitUntil([&] {
        const QList<ShownRow> now = shownRows(box);
        return now.size() == 3 && now[0].percent == 100 && now[2].percent == 100 && !now[0].retryShown;
    }, 8000));
    ASSERT_TRUE(idle(twice.name()));
    EXPECT_EQ(twice.display->framesWithCode(0x04).size(), 2) << "the failed delete had gone through";
    EXPECT_EQ(twice.display->framesWithCode(0x0B).size(), 3) << "the retry read the list again, once";
    EXPECT_EQ(twice.display->state().playList, QStringList{"c.mp4,1M,1"});
    EXPECT_EQ(once.display->framesWithCode(0x04).size(), 2);
}

// A delete whose reply is lost: the retry reads the list again and deletes only while
// the item the first try aimed at is still at that place.
TEST_F(DeviceProgressTest, ARetryAfterALostReplyDeletesNoSecondVideo) {
    link.replyTimeoutMs = 300;
    DeviceLinkConfig::setCurrent(link);
    LoopDisplay& deleted = addDisplay("Orvanta_KE51_ld", "127.0.0.58");
    LoopDisplay& kept = addDisplay("Orvanta_KE51_lk", "127.0.0.59");
    const QStringList listed{"a.mp4,1M,1", "b.mp4,1M,1", "c.mp4,1M,1"};
    for (LoopDisplay* d : {&deleted, &kept}) {
        d->display->state().playList = listed;
        d->display->addFault(fake::FakeFault::silence(), 0x04);
    }
    auto vm = openRow({&deleted, &kept});

    std::shared_ptr<DeviceProgressRun> run = vm->deleteVideoAt("1");
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(allAnswered(run));
    for (LoopDisplay* d : {&deleted, &kept}) {
        EXPECT_TRUE(rowShows(box, d->name(), 30, true)) << d->name().toStdString();
        EXPECT_EQ(d->display->state().playList, (QStringList{"a.mp4,1M,1", "c.mp4,1M,1"}))
            << "each display deleted b; only the reply was lost";
    }
    kept.display->state().playList = listed;  // as if this display had not deleted it

    for (LoopDisplay* d : {&deleted, &kept}) shownRow(box, d->name())->retry->tap();
    EXPECT_TRUE(rowShows(box, deleted.name(), 100, false));
    EXPECT_TRUE(rowShows(box, kept.name(), 100, false));
    ASSERT_TRUE(idle(deleted.name()) && idle(kept.name()));
    EXPECT_EQ(deleted.display->framesWithCode(0x04).size(), 1) << "c.mp4 now at index 1 stays";
    EXPECT_EQ(kept.display->framesWithCode(0x04).size(), 2);
    EXPECT_EQ(kept.display->framesWithCode(0x04).last().data, 1);
    for (LoopDisplay* d : {&deleted, &kept}) {
        EXPECT_EQ(d->display->state().playList, (QStringList{"a.mp4,1M,1", "c.mp4,1M,1"}));
        EXPECT_EQ(d->display->framesWithCode(0x0B).size(), 2) << "each try read the list first";
    }
}

TEST_F(DeviceProgressTest, ClosingTheDialogStopsNothingAndTheNextRunStartsAfresh) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_ca", "127.0.0.56");
    LoopDisplay& b = addDisplay("Orvanta_KE51_cb", "127.0.0.57");
    for (LoopDisplay* d : {&a, &b}) d->display->addFault(fake::FakeFault::late(300), 0x05);
    auto vm = openRow({&a, &b});

    std::weak_ptr<DeviceProgressRun> first = vm->clearAllDeviceVideo();
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    click(box->findChild<TapArea*>("deviceProgressClose"));
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    ASSERT_FALSE(first.expired()) << "the displays' answers are still to come";
    // Both displays get their clear, and the run goes once its last answer is in.
    ASSERT_TRUE(waitUntil([&] { return first.expired(); }, 8000));
    for (LoopDisplay* d : {&a, &b}) {
        ASSERT_EQ(d->display->framesWithCode(0x05).size(), 1);
        EXPECT_EQ(d->display->framesWithCode(0x05).first().data, 0x0100) << "the whole library";
        EXPECT_TRUE(d->display->state().library.isEmpty());
    }

    // A new run shows only its own tables: 30 % again, though the last one ended at 100.
    for (LoopDisplay* d : {&a, &b}) d->display->addFault(fake::FakeFault::silence(), 0x05);
    std::shared_ptr<DeviceProgressRun> second = vm->clearAllDeviceVideo();
    QWidget* again = openDialog("deviceProgressBox");
    ASSERT_NE(again, nullptr);
    turn();
    for (const ShownRow& r : shownRows(again)) EXPECT_EQ(r.percent, 30) << r.name.toStdString();
    // A display that does not answer stays at 30 % until its time-out, then offers the retry.
    EXPECT_TRUE(rowShows(again, a.name(), 30, true));
    EXPECT_TRUE(rowShows(again, b.name(), 30, true));
}

TEST_F(DeviceProgressTest, TheIndexIsADecimalFrom0To255) {
    struct Case {
        QString typed;
        // Empty means the text must be refused. It is tested for presence, not for its value, so
        // the typed "0" with its expected 0 still counts as sent.
        std::optional<int> sent;
    };
    // The refused texts cover a non-number, nothing, both sides of the range, a fraction and
    // hexadecimal. The accepted ones are the two ends, 0 and 255, and a 7 whose surrounding spaces
    // are dropped.
    const QList<Case> cases{{"abc", {}}, {"", {}}, {"-1", {}}, {"256", {}}, {"1.5", {}}, {"0x1", {}},
                            {"0", 0},    {"255", 255}, {" 7 ", 7}};
    LoopDisplay& d = addDisplay("Orvanta_KE51_ix", "127.0.0.58");
    auto vm = openRow({&d});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Without clearing both logs, a toast from an earlier refused case would satisfy the next
        // one, and the count of one frame would include the frames of earlier cases.
        toastLog.list.clear();
        d.display->clearLog();
        std::shared_ptr<DeviceProgressRun> run = vm->deleteVideoAt(c.typed);
        if (!c.sent) {
            EXPECT_EQ(run, nullptr);
            EXPECT_TRUE(toasted("illegalParm"));
            EXPECT_EQ(Navigator::instance().dialogCount(), 0) << "no progress dialog";
            EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty()) << "no display contacted";
            continue;
        }
        ASSERT_NE(run, nullptr);
        // Any outcome will do, failure included: the case is about the number sent, not about
        // whether the play list has an entry 255.
        ASSERT_TRUE(allAnswered(run));
        ASSERT_EQ(d.display->framesWithCode(0x04).size(), 1);
        EXPECT_EQ(d.display->framesWithCode(0x04).first().data, *c.sent) << "high byte 0: the play list";
        Navigator::instance().back();
        // Releasing the connections gives the next case an empty device map, which the refused
        // cases check for.
        DeviceManager::instance().releaseAllDevice();
        turn();
    }
}

TEST_F(DeviceProgressTest, TheIndexQuestionDeletesOnlyOnSure) {
    LoopDisplay& d = addDisplay("Orvanta_KE51_iq", "127.0.0.59");
    auto vm = openRow({&d});
    // Opens the menus so that the first round below has something to close.
    vm->showSetMaskMenu(10, 10, 50);

    // Every way out but "sure" deletes nothing.
    const QList<std::function<void(QWidget*)>> leave{
        [](QWidget* q) { click(q->findChild<QPushButton*>("unionDeleteIndexCancel")); },
        [](QWidget* q) { click(q->findChild<TapArea*>("unionDeleteIndexClose")); },
        [](QWidget* q) { tapOutside(q); },
    };
    for (int i = 0; i < leave.size(); ++i) {
        SCOPED_TRACE(i);
        vm->deleteVideo();
        EXPECT_TRUE(vm->menuEntries.isEmpty()) << "the menus close first";
        QWidget* question = openDialog("unionDeleteIndexBox");
        ASSERT_NE(question, nullptr);
        auto* field = question->findChild<QLineEdit*>("unionDeleteIndexField");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->placeholderText(), "deleteVideoByIndex");
        // A valid index is typed, so that only the way of leaving can be what prevents the delete.
        QTest::keyClicks(field, "0");
        leave[i](question);
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    }
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty());

    vm->deleteVideo();
    QWidget* question = openDialog("unionDeleteIndexBox");
    ASSERT_NE(question, nullptr);
    QTest::keyClicks(question->findChild<QLineEdit*>("unionDeleteIndexField"), "1");
    click(question->findChild<QPushButton*>("unionDeleteIndexSure"));
    EXPECT_EQ(Navigator::instance().dialogCount(), 1) << "the question has gone, the progress shows";
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLabel*>("deviceProgressTitle")->text(), "deleteVideo");
    // Waiting for 100 comes before the play list is read, as the delete is still under way when
    // the dialog opens.
    ASSERT_TRUE(rowShows(box, d.name(), 100, false));
    EXPECT_EQ(d.display->state().playList, QStringList{"demo1.mp4,12M,1"});

    // A wrong index closes the question all the same and only says so.
    Navigator::instance().back();
    vm->deleteVideo();
    question = openDialog("unionDeleteIndexBox");
    auto* field = question->findChild<QLineEdit*>("unionDeleteIndexField");
    QTest::keyClicks(field, "300");
    // Return in the field confirms like the sure button; 300 is beyond 255 and so is refused.
    QTest::keyClick(field, Qt::Key_Return);
    turn();
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_TRUE(toasted("illegalParm"));
}

TEST_F(DeviceProgressTest, ClearAsksFirstThenEmptiesEveryDisplay) {
    LoopDisplay& a = addDisplay("Orvanta_KE51_qa", "127.0.0.60");
    LoopDisplay& b = addDisplay("Orvanta_KE51_qb", "127.0.0.61");
    auto vm = openRow({&a, &b});

    vm->clearAllVideo();
    QWidget* question = Navigator::instance().topDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<QLabel*>("dialogTitle")->text(), "clearVideos");
    EXPECT_EQ(question->findChild<QLabel*>("dialogContent")->text(), "clearVideosSure2");
    click(question->findChild<QPushButton*>("cancelButton"));
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    EXPECT_TRUE(DeviceManager::instance().deviceMap.isEmpty()) << "nothing sent after cancel";

    vm->clearAllVideo();
    click(Navigator::instance().topDialog()->findChild<QPushButton*>("sureButton"));
    QWidget* box = openDialog("deviceProgressBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLabel*>("deviceProgressTitle")->text(), "clearVideos");
    for (LoopDisplay* d : {&a, &b}) {
        ASSERT_TRUE(rowShows(box, d->name(), 100, false));
        EXPECT_TRUE(d->display->state().library.isEmpty());
        EXPECT_TRUE(d->display->state().playList.isEmpty());
    }
}

TEST_F(DeviceProgressTest, TheDialogIsAsHighAsItsRowsUpTo480AndOnlyItsIconClosesIt) {
    struct Case {
        int rows;
        double height;  // design units
        bool scrolls;
    };
    for (const Case& c : {Case{1, 120, false}, Case{3, 360, false}, Case{4, 480, false}, Case{9, 480, true}}) {
        SCOPED_TRACE(c.rows);
        QList<UnionCell> cells;
        for (int i = 0; i < c.rows; ++i) cells.append({{1, i + 1}, display(QStringLiteral("Orvanta_KE51_h%1").arg(i), "127.0.0.9")});
        DeviceProgressRun::Options options;
        options.titleKey = "clearVideos";
        options.step = [](const DeviceProgressRun::Device&, const DeviceProgressRun::Report& report) {
            report.setProgress(60);
        };
        auto run = DeviceProgressRun::create(cells, options);
        run->start();
        QWidget* box = DeviceProgressDialog::show(run);
        turn();
        EXPECT_EQ(box->height(), ScreenUtil::w(c.height + DeviceProgressDialog::cancelRowHeight))
            << "the rows and the cancel button";
        EXPECT_EQ(shownRows(box).size(), c.rows);
        auto* list = box->findChild<QScrollArea*>("deviceProgressList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, c.scrolls) << "the rows scroll when they do not fit";
        for (const ShownRow& r : shownRows(box)) EXPECT_FALSE(r.retryShown);

        tapOutside(box);
        EXPECT_EQ(Navigator::instance().topDialog(), box) << "a tap outside does nothing";
        click(box->findChild<TapArea*>("deviceProgressClose"));
        EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    }
}
