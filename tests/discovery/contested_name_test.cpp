// One name answering from several addresses: the search keeps the address the trust
// names, the first one found when it names none, and logs each other address once.
#include "discovery_fixture.h"

#include "support/log_capture.h"

using namespace discovery_test;

namespace {

class ContestedNameTest : public DiscoveryFixture {};

int linesWith(const QStringList& lines, const QString& part) {
    int n = 0;
    for (const QString& line : lines) n += line.contains(part) ? 1 : 0;
    return n;
}

TEST_F(ContestedNameTest, TheTrustedAddressWinsAndANewNameIsStillFound) {
    struct Case {
        const char* what;
        QString trusted;  // what the trust answers
        QString kept;     // "" : the first found, either of the two
    };
    const Case cases[] = {
        {"the second host is trusted", "127.0.0.6", "127.0.0.6"},
        {"the first host is trusted", "127.0.0.5", "127.0.0.5"},
        {"none is trusted", "", ""},
        {"the trust names an address that did not answer", "10.9.9.9", ""},
    };
    // Both hosts answer the probe, and 127.0.0.5 answers SSDP too (to every request).
    responder.replies << FakeSsdpResponder::reply("127.0.0.5", "Hall_ke51");
    ASSERT_TRUE(addDisplay(5, fine("Hall_ke51")));
    ASSERT_TRUE(addDisplay(6, fine("Hall_ke51")));
    ASSERT_TRUE(addDisplay(7, fine("New_ke51")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture log;
        NetDeviceSearch search(config);
        QStringList asked;
        // This trust answers on the spot, inside the call, so the search must cope with done
        // running before the trust returns.
        search.setAddressTrust([&](const QString& name, const QStringList& addresses, auto done) {
            asked << name + ":" + addresses.join(QLatin1Char('|'));
            done(c.trusted);
        });
        const SearchRecord r = run(search);
        ASSERT_EQ(r.results.size(), 1u);
        const QList<DeviceInfo>& list = r.results[0];
        ASSERT_EQ(list.size(), 2);
        const DeviceInfo* hall = findByName(list, "Hall_ke51");
        const DeviceInfo* fresh = findByName(list, "New_ke51");
        ASSERT_NE(hall, nullptr);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ip, "127.0.0.7");
        // New_ke51 has a single address, so it must leave no entry here. Hall_ke51 leaves one
        // entry with both addresses, although its SSDP reply came once per request.
        EXPECT_EQ(asked, QStringList{"Hall_ke51:127.0.0.5|127.0.0.6"}) << "asked once, the SSDP address first";
        EXPECT_EQ(hall->ip, c.kept.isEmpty() ? QString("127.0.0.5") : c.kept);
        const QString other = hall->ip == "127.0.0.5" ? "127.0.0.6" : "127.0.0.5";
        EXPECT_EQ(linesWith(log.all(), "also answered from " + other), 1) << log.all().join('\n').toStdString();
        EXPECT_EQ(linesWith(log.all(), "also answered from " + hall->ip), 0);
    }
}

TEST_F(ContestedNameTest, WithoutATrustTheFirstFoundStaysAndNothingWaits) {
    ASSERT_TRUE(addDisplay(5, fine("Twin_ke51")));
    FakeProbeServer::Script late = fine("Twin_ke51");
    late.mode = FakeProbeServer::Mode::late;
    late.delayMs = 150;
    ASSERT_TRUE(addDisplay(6, late));
    testing_support::LogCapture log;
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);
    ASSERT_EQ(r.results.size(), 1u);
    ASSERT_EQ(r.results[0].size(), 1);
    EXPECT_EQ(r.results[0][0].ip, "127.0.0.5");
    EXPECT_EQ(linesWith(log.all(), "Twin_ke51 also answered from 127.0.0.6"), 1);
}

// A trust that answers on a later turn, after the search object has gone: nothing
// is called.
TEST_F(ContestedNameTest, ASearchDestroyedWhileTheTrustIsAskedCallsNothing) {
    ASSERT_TRUE(addDisplay(5, fine("Twin_ke51")));
    ASSERT_TRUE(addDisplay(6, fine("Twin_ke51")));
    // Held by pointer so that the test can destroy the search while the trust's answer is still
    // open.
    auto search = std::make_unique<NetDeviceSearch>(config);
    std::function<void(const QString&)> pending;
    // The callback is moved into a variable that outlives the search, so it can still be called
    // after the search is gone.
    search->setAddressTrust([&](const QString&, const QStringList&, auto done) { pending = std::move(done); });
    int results = 0;
    const qint64 start = clock->nowMs();
    search->searchNetDevice([&](const QList<DeviceInfo>&) { ++results; }, {});
    // Stops as soon as pending holds a callback, which means the trust has been asked and has not
    // answered yet.
    ASSERT_TRUE(driveSearch(start, [&] { return bool(pending); }));
    EXPECT_EQ(results, 0) << "the result waits for the trust";
    search.reset();
    pending("127.0.0.6");
    // Gives a call that was queued instead of made directly the chance to run before the count is
    // checked again.
    testing_support::turn();
    EXPECT_EQ(results, 0);
}

}  // namespace
