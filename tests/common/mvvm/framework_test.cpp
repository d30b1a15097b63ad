/*
 * Tests how pages, view models and listening widgets pass a change along, and what remains when a
 * page goes. A view model's notifyDataChanged only queues the redraw, so the tests let the event
 * loop run with turn() before they count builds. A page registers its view model when it mounts,
 * and the registry still finds it after the page is deleted, until the next page of the kind
 * registers its own. The page list and the navigator are shared by the whole process, so those
 * tests measure against the starting count or put back what they set.
 */
#include "common/mvvm/base_widget.h"
#include "common/mvvm/global_state_manager.h"
#include "common/mvvm/listen_widget.h"
#include "common/mvvm/navigator.h"
#include "common/mvvm/rx.h"
#include "common/mvvm/view_model_registry.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"

#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
class CounterModel : public BaseModel {};
// Counts destroy() calls instead of relying on its own destructor, since the registry may keep the
// object alive after its page has gone.
class CounterViewModel : public CommonViewModel<CounterModel> {
public:
    Rx<int> count = IntExtension::listen(0);
    int destroyed = 0;
    void destroy() override { ++destroyed; }
};

// Here builds counts runs of the page's own build(). A "count" notification reruns just the inner
// ListenWidget's builder and leaves builds as it is.
class CounterPage : public CommonWidget<CounterViewModel> {
public:
    int builds = 0;
    std::shared_ptr<CounterViewModel> seenInInitState;

protected:
    // Records what a lookup finds before this page has registered: null for the first page of the
    // kind, the previous page's view model for a later one.
    void initState() override { seenInInitState = findViewModel<CounterViewModel>(); }
    QWidget* build() override {
        ++builds;
        auto vm = viewModelPtr();
        return new ListenWidget(vm, QStringLiteral("count"), [vm] {
            return new QLabel(QString::number(vm->count.value()));
        });
    }
};

class OtherViewModel : public CommonViewModel<CounterModel> {};
class OtherPage : public CommonWidget<OtherViewModel> {
protected:
    QWidget* build() override { return new QLabel("other"); }
};

// Gives an empty string for a null widget or one that is not a label, so a wrong child fails the
// comparison and does not crash.
QString labelText(QWidget* w) {
    auto* l = qobject_cast<QLabel*>(w);
    return l ? l->text() : QString();
}
}  // namespace

class FrameworkTest : public ::testing::Test {
protected:
    FakePlatform platform;
};

TEST_F(FrameworkTest, NotificationIsDeferredAndShowsTheLastValueOnce) {
    auto vm = std::make_shared<CounterViewModel>();
    int builds = 0;
    // The constructor already runs the builder once, so the counts in these tests start at 1.
    ListenWidget w(vm, QStringLiteral("A"), [&] {
        ++builds;
        return new QLabel(QString::number(vm->count.value()));
    });
    ASSERT_EQ(builds, 1);
    vm->count = 1;
    vm->notifyDataChanged({"A"});
    // Set after the notification on purpose: the builder reads the value when it runs, so the
    // single redraw shows 2 and the 1 is never drawn.
    vm->count = 2;
    EXPECT_EQ(builds, 1) << "notifying must never redraw at once";
    turn();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(labelText(w.child()), "2");
}

TEST_F(FrameworkTest, TwoCallsInOneTurnGiveTwoNotificationsAndUnknownIdsAreSkipped) {
    auto vm = std::make_shared<CounterViewModel>();
    int a = 0, none = 0;
    ListenWidget wa(vm, QStringLiteral("A"), [&] { ++a; return new QWidget; });
    ListenWidget wn(vm, [&] { ++none; return new QWidget; });
    vm->notifyDataChanged({"A", "nobody"});
    vm->notifyDataChanged({"A"});
    turn();
    // One build at construction and one for each of the two calls: calls made in the same turn are
    // not merged.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(none, 1) << "ids never reach listeners without an id";
    vm->notifyDataChanged({});
    turn();
    EXPECT_EQ(none, 2) << "an empty list reaches the listeners without an id";
    EXPECT_EQ(a, 3);
}

TEST_F(FrameworkTest, ChainOfIdsKeepsEveryLevelAfterManyRedraws) {
    auto vm = std::make_shared<CounterViewModel>();
    int builds = 0;
    // Each id gets a nested listener of its own, and a notification for any of them reaches the
    // builder once: 1 build at first, 5 more for B, then one each for C, D and A make 9.
    ListenWidget chain(vm, QStringList{"A", "B", "C", "D"}, [&] { ++builds; return new QWidget; }, "t");
    ASSERT_EQ(builds, 1);
    for (int i = 0; i < 5; ++i) {
        vm->notifyDataChanged({"B"});
        turn();
    }
    EXPECT_EQ(builds, 6);
    vm->notifyDataChanged({"C"});
    turn();
    EXPECT_EQ(builds, 7);
    vm->notifyDataChanged({"D"});
    turn();
    EXPECT_EQ(builds, 8);
    vm->notifyDataChanged({"A"});
    turn();
    EXPECT_EQ(builds, 9);
    // A redraw at one level recreates the levels below it. A count above 1 would mean the replaced
    // listeners were still registered.
    for (const char* id : {"A", "B", "C", "D"}) EXPECT_EQ(vm->listenerCount(id), 1) << id;
    // Level k of the chain is tagged tag->k.
    auto* level2 = qobject_cast<ListenWidget*>(chain.child());
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(chain.tag(), "t->1");
    EXPECT_EQ(level2->tag(), "t->2");
}

TEST_F(FrameworkTest, ListenerUnregistersWhenDestroyed) {
    auto vm = std::make_shared<CounterViewModel>();
    {
        ListenWidget w(vm, QStringLiteral("A"), [] { return new QWidget; });
        EXPECT_EQ(vm->listenerCount("A"), 1);
    }
    EXPECT_EQ(vm->listenerCount("A"), 0);
    vm->notifyDataChanged({"A"});
    turn();  // nothing left to call
}

TEST_F(FrameworkTest, PageRegistersItsViewModelAfterItsOwnInitState) {
    auto* first = new CounterPage;
    first->mount();
    auto firstVm = first->viewModelPtr();
    EXPECT_EQ(first->seenInInitState, nullptr);
    EXPECT_EQ(findViewModel<CounterViewModel>(), firstVm);
    EXPECT_EQ(first->builds, 1);

    delete first;
    // Deleting the page calls destroy() exactly once, though the view model itself lives on.
    EXPECT_EQ(firstVm->destroyed, 1);
    EXPECT_EQ(findViewModel<CounterViewModel>(), firstVm) << "the registry keeps the view model after its page";

    auto* second = new CounterPage;
    second->mount();
    EXPECT_EQ(second->seenInInitState, firstVm) << "during initState the previous view model is still found";
    EXPECT_EQ(findViewModel<CounterViewModel>(), second->viewModelPtr());
    delete second;
    EXPECT_EQ(findViewModel<OtherViewModel>(), nullptr);
}

TEST_F(FrameworkTest, WorkStartedByAPageStillReportsAfterThePageIsGone) {
    auto* page = new CounterPage;
    page->mount();
    // Held weakly so that the test does not keep the view model alive itself; the timer's callback
    // and the registry have to.
    std::weak_ptr<CounterViewModel> seen = page->viewModelPtr();
    // Work the page started (a reply, a timer) holds its view model, as pages do.
    bool reported = false;
    QTimer::singleShot(0, [vm = page->viewModelPtr(), &reported] {
        vm->count = 5;
        vm->notifyDataChanged({"count"});
        reported = true;
    });
    delete page;
    ASSERT_FALSE(seen.expired());
    EXPECT_EQ(seen.lock()->listenerCount("count"), 0) << "the page's listener went with it";
    ASSERT_TRUE(waitUntil([&] { return reported; }, 2000));
    turn();  // the notification finds no listener

    // The next page of the kind finds the report in the view model it takes over.
    auto* next = new CounterPage;
    next->mount();
    ASSERT_NE(next->seenInInitState, nullptr);
    EXPECT_EQ(next->seenInInitState, seen.lock());
    EXPECT_EQ(next->seenInInitState->count.value(), 5);
    delete next;
}

TEST_F(FrameworkTest, GlobalStateManagerListsOnePagePerClass) {
    auto& manager = GlobalStateManager::instance();
    const int before = manager.pages().size();
    auto* a = new CounterPage;
    auto* b = new CounterPage;
    auto* other = new OtherPage;
    // Three pages add two entries, as b is a second CounterPage. Pages are listed from
    // construction on, since none of these is mounted.
    EXPECT_EQ(manager.pages().size(), before + 2);
    EXPECT_TRUE(manager.pages().contains(a));
    EXPECT_FALSE(manager.pages().contains(b));
    delete a;
    EXPECT_FALSE(manager.pages().contains(a));
    EXPECT_FALSE(manager.pages().contains(b)) << "the second page is not listed after the first goes";
    delete b;
    delete other;
    EXPECT_EQ(manager.pages().size(), before);
}

TEST_F(FrameworkTest, RebuildRedrawsOnlyMountedPages) {
    auto* mounted = new CounterPage;
    mounted->mount();
    auto* unmounted = new OtherPage;
    GlobalStateManager::instance().rebuild();
    // One build from mount() and one from rebuild(), which redraws mounted pages at once, with no
    // turn of the event loop.
    EXPECT_EQ(mounted->builds, 2);
    EXPECT_FALSE(unmounted->hasState());
    delete mounted;
    delete unmounted;
}

TEST_F(FrameworkTest, NavigatorDialogsCloseWithResultsAndBackWithNothingOpenDoesNothing) {
    QWidget host;
    host.resize(800, 600);
    Navigator::instance().setHost(&host);
    auto vm = std::make_shared<CounterViewModel>();

    vm->back();  // nothing above the home route
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);

    // Starts as a text that converts to 0, so reading 42 later proves that the callback ran with
    // the value given to back().
    QVariant result = "unset";
    vm->showCustomDialog(new QLabel("dialog"), true, [&](QVariant r) { result = r; });
    EXPECT_EQ(Navigator::instance().dialogCount(), 1);
    vm->back(true, false, 42);
    EXPECT_EQ(result.toInt(), 42);
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    vm->back();
    EXPECT_EQ(Navigator::instance().dialogCount(), 0);
    // The navigator outlives this test while host is a local widget, so it must let go of the
    // pointer before host is destroyed.
    Navigator::instance().setHost(nullptr);
}

TEST_F(FrameworkTest, RebuildStopsTheListenersOfTheOldContent) {
    auto* page = new CounterPage;
    page->mount();
    auto vm = page->viewModelPtr();
    EXPECT_EQ(vm->listenerCount("count"), 1);
    page->rebuild();
    // Checked without a turn in between: were the old listener removed only by a deferred delete,
    // the count would be 2 here.
    EXPECT_EQ(vm->listenerCount("count"), 1) << "the old content's listener is gone at once";
    vm->notifyDataChanged({"count"});
    turn();
    delete page;
    EXPECT_EQ(vm->listenerCount("count"), 0);
}
