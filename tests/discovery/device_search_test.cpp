// The whole search against fake displays on loopback: SSDP to a unicast responder on
// 127.0.0.1, the scan over 127.0.0.0/24 with displays on 127.0.0.N.
#include "discovery_fixture.h"

#include <algorithm>

#include "device/discovery/ssdp_reply_parser.h"
#include "device/discovery/subnet_probe.h"
#include "support/log_capture.h"
#include "support/user_message_recorder.h"

#include <QUdpSocket>

using namespace discovery_test;
using Mode = FakeProbeServer::Mode;

namespace {

class DeviceSearchTest : public DiscoveryFixture {};

// The real waits: requests at 1, 2, 3 s, progress 1 at 1..4 s, the scan at 5 s, a silent
// display holding the end to 5 + 2 s.
TEST_F(DeviceSearchTest, RealTimingsFromRequestsToTheEnd) {
    config.ssdpWindowMs = 5000;
    config.ssdpSendIntervalMs = 1000;
    config.probeReplyWaitMs = 2000;
    responder.replies << FakeSsdpResponder::reply("10.20.30.40", "Ssdp_ke51_A");
    // The local variable hides the fixture's method of the same name, even within its own
    // initialiser, so the method needs its class name in front.
    FakeProbeServer* fine = addDisplay(5, DiscoveryFixture::fine("Probe_kh81_B"));
    FakeProbeServer::Script quiet;
    quiet.mode = Mode::silent;
    FakeProbeServer* silent = addDisplay(6, quiet);
    ASSERT_TRUE(fine && silent);

    NetDeviceSearch search(config);
    SearchRecord r;
    const qint64 start = clock->nowMs();
    search.searchNetDevice([&](const QList<DeviceInfo>& list) {
        r.results.push_back(list);
        r.doneAtMs.push_back(clock->nowMs() - start);
    }, [&](int percent) { r.progress.push_back({percent, clock->nowMs() - start}); });

    // Each second one request and one progress step, not a millisecond early.
    for (int i = 0; i < 4; ++i) {
        // Stopping one millisecond short and draining the queue shows that nothing comes early. In
        // the fourth round (i = 3) the request count is already at its limit of 3, while progress
        // still goes on to its fourth step.
        clock->advance(999);
        ASSERT_TRUE(testing_support::drainQueued());
        EXPECT_EQ(responder.requests.size(), std::min(i, 3)) << "second " << i + 1;
        EXPECT_EQ(r.progress.size(), size_t(i)) << "second " << i + 1;
        clock->advance(1);
        if (i < 3) {
            // The clock is a fake, but the request travels through a real socket, so its arrival
            // has to be waited for.
            ASSERT_TRUE(testing_support::waitUntil([&] { return responder.requests.size() == i + 1; })) << i;
            EXPECT_EQ(responder.requests[i].data, SsdpReplyParser::searchRequest());
        }
        ASSERT_EQ(r.progress.size(), size_t(i + 1));
        EXPECT_EQ(r.progress[i].percent, 1);
        EXPECT_EQ(r.progress[i].atMs, 1000 * (i + 1)) << "tick " << i;
    }
    // The scan at 5 s: every host but the silent one is done at once.
    clock->advance(999);
    // At 4999 ms no display may have been contacted yet.
    EXPECT_TRUE(fine->connections.isEmpty());
    clock->advance(1);
    // Four steps come from the SSDP phase and one from each finished host. With 255 hosts in the
    // scan and one display silent, 254 have reported, which makes 258 steps.
    ASSERT_TRUE(testing_support::waitUntil([&] { return r.progress.size() == 4u + 254u && silent->settled == 1; }));
    EXPECT_EQ(r.progress.back().atMs, 5000);
    ASSERT_EQ(fine->connections.size(), 1);
    EXPECT_EQ(fine->connections[0].received, SubnetProbe::probeFrame());
    ASSERT_EQ(silent->connections.size(), 1);
    ASSERT_TRUE(testing_support::drainQueued());
    // Only the silent display's reply wait is left, and it holds the end to 7 s.
    EXPECT_EQ(clock->dues(), std::vector<qint64>{2000});
    clock->advance(1999);
    ASSERT_TRUE(testing_support::drainQueued());
    EXPECT_TRUE(r.results.empty());
    clock->advance(1);
    ASSERT_EQ(r.results.size(), 1u);
    // The scan starts at 5000 ms and the silent display uses up its 2000 ms reply wait, so the end
    // comes at 7000 ms.
    EXPECT_EQ(r.doneAtMs[0], 7000);
    ASSERT_EQ(r.progress.size(), 4u + 255u);
    // One host of 255 is about 0.4 percent, yet the step reports 1, so progress does not fall back
    // to 0 when the scan takes over from the SSDP phase.
    EXPECT_EQ(r.progress[4].percent, 1);
    EXPECT_EQ(r.progress.back().percent, 100);
    for (size_t i = 5; i < r.progress.size(); ++i) EXPECT_GE(r.progress[i].percent, r.progress[i - 1].percent);
    EXPECT_EQ(responder.requests.size(), 3);
    EXPECT_FALSE(clock->nextDue()) << "nothing is left to come";

    const QList<DeviceInfo>& list = r.results[0];
    ASSERT_EQ(list.size(), 2);
    // Entries found by SSDP come before those found by the scan, because that phase runs first.
    EXPECT_EQ(list[0].wifiName, "Ssdp_ke51_A");
    EXPECT_EQ(list[0].ip, "10.20.30.40");
    // A probed entry must equal what the name lookup gives, with only the answering address filled
    // in.
    DeviceInfo expected = DeviceInfo::getDeviceInfoByWifiName("Probe_kh81_B");
    expected.ip = "127.0.0.5";
    EXPECT_EQ(list[1], expected);
    EXPECT_EQ(search.deviceInfoList(), list);
}

// One row of the probe table. A null leftOutBecause with found false means that no complete name
// came in time, which is not logged; a reason is expected only when a full name arrived and was
// refused.
struct ScriptCase {
    const char* label;
    FakeProbeServer::Script script;
    bool found;
    const char* leftOutBecause = nullptr;  // the reason logged for a name that is left out
};
// GoogleTest finds this overload through the namespace of the type, so it must stay beside the
// struct. Without it, a failing case would be printed as raw bytes instead of its label.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.label; }

// The defaults let each row name only what matters to it. In raw mode the reply comes from raw,
// and name serves just as the name expected in the result.
FakeProbeServer::Script script(Mode mode, QByteArray name = "Disp_ke51_1", int delayMs = 100, bool close = false,
                               QByteArray raw = {}) {
    FakeProbeServer::Script s;
    s.mode = mode;
    s.name = std::move(name);
    s.delayMs = delayMs;
    s.closeAfterReply = close;
    s.rawReply = std::move(raw);
    return s;
}

class ProbeScripts : public DiscoveryFixture, public ::testing::WithParamInterface<ScriptCase> {};

// One display with a script; the search ends exactly once whatever it does.
TEST_P(ProbeScripts, FindsOnlyWellFormedNames) {
    const ScriptCase& c = GetParam();
    FakeProbeServer* display = addDisplay(9, c.script);
    ASSERT_TRUE(display);
    testing_support::LogCapture log;
    NetDeviceSearch search(config);
    // Long enough for a late reply to arrive after the end.
    const SearchRecord r = run(search);  // a late reply comes after the end, on the way
    ASSERT_EQ(r.results.size(), 1u) << c.label;
    // A display is probed once per search, also when it closes the connection without a reply or
    // sends too little.
    EXPECT_EQ(display->connections.size(), 1) << c.label;
    const QList<DeviceInfo>& list = r.results[0];
    if (c.found) {
        ASSERT_EQ(list.size(), 1) << c.label;
        EXPECT_EQ(list[0].wifiName, QString::fromUtf8(c.script.name));
        EXPECT_EQ(list[0].ip, "127.0.0.9");
    } else {
        EXPECT_TRUE(list.isEmpty()) << c.label;
    }
    EXPECT_EQ(search.deviceInfoList(), list) << c.label << ": nothing may be added after the end";
    EXPECT_EQ(r.progress.back().percent, 100);
    const QStringList expectedLog =
        c.leftOutBecause ? QStringList{QStringLiteral("Probe of 127.0.0.9 left out: ") + c.leftOutBecause} : QStringList{};
    EXPECT_EQ(log.all().filter("left out"), expectedLog) << c.label;
}

// Rows that are found compare the listed name with the script's name, so the raw row with extra
// bytes repeats "Disp" in both places; its "tail" must not get into the name. The NUL row passes a
// length of 3, since a plain C string would end after the "a". The last two rows hold the limit
// from both sides: 64 characters are listed, 65 are refused.
const ScriptCase scriptCases[] = {
    {"fine", script(Mode::fine), true},
    {"fine then closed", script(Mode::fine, "Disp_ke51_1", 0, true), true},
    {"utf-8 name", script(Mode::fine, "显示屏_kh80"), true},
    {"split across two segments", script(Mode::split, "Disp_kb22_long_name", 150), true},
    {"split then closed", script(Mode::split, "Disp_kb22_long_name", 150, true), true},
    {"extra bytes after the name", script(Mode::raw, "Disp", 0, false, FakeProbeServer::nameReply("Disp") + "tail"),
     true},
    {"late after the end", script(Mode::late, "Disp_late", 700), false},
    {"silent", script(Mode::silent), false},
    {"closed without reply", script(Mode::closeAtOnce), false},
    {"shorter than announced", script(Mode::shortReply), false},
    {"shorter than announced then closed", script(Mode::shortReply, "Disp_ke51_1", 0, true), false},
    {"header only", script(Mode::raw, "", 0, false, QByteArray::fromHex("0535a4")), false},
    {"malformed utf-8", script(Mode::raw, "", 0, false, QByteArray::fromHex("0535a40361ff62")), false,
     "name not in UTF-8"},
    {"comma in name", script(Mode::raw, "", 0, false, FakeProbeServer::nameReply("a,b")), false,
     "name with a comma or a line break"},
    {"line break in name", script(Mode::raw, "", 0, false, FakeProbeServer::nameReply("a\r\nb")), false,
     "name with a comma or a line break"},
    {"control character in name", script(Mode::raw, "", 0, false, FakeProbeServer::nameReply("a\x1b[31m")), false,
     "name with a control character"},
    {"nul in name", script(Mode::raw, "", 0, false, FakeProbeServer::nameReply(QByteArray("a\0b", 3))), false,
     "name with a control character"},
    {"tab in name", script(Mode::raw, "", 0, false, FakeProbeServer::nameReply("a\tb")), false,
     "name with a control character"},
    {"empty name", script(Mode::raw, "", 0, false, QByteArray::fromHex("0535a400")), false, "empty name"},
    {"64-character name", script(Mode::fine, QByteArray(64, 'n')), true},
    {"65-character name", script(Mode::fine, QByteArray(65, 'n')), false, "name longer than 64 characters"},
};

// Test names may hold only letters, digits and underscores, so "utf-8 name" becomes utf_8_name.
// Names must also be unique, so two labels that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeScripts, ::testing::ValuesIn(scriptCases), [](const auto& info) {
    std::string out;
    // std::isalnum is undefined for negative values, which a plain char can have, hence the cast.
    for (const char* p = info.param.label; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
});

TEST_F(DeviceSearchTest, SsdpEntryWinsOverTheProbeOfTheSameDisplay) {
    responder.replies << FakeSsdpResponder::reply("10.1.1.1", "Both_kh81");
    ASSERT_TRUE(addDisplay(7, fine("Both_kh81")));
    ASSERT_TRUE(addDisplay(8, fine("Other_kh81")));
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);
    ASSERT_EQ(r.results.size(), 1u);
    const QList<DeviceInfo>& list = r.results[0];
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].wifiName, "Both_kh81");
    EXPECT_EQ(list[0].ip, "10.1.1.1");
    EXPECT_EQ(list[0].resolution, "");
    EXPECT_EQ(list[0].bitRate, "");
    EXPECT_EQ(list[0].pixelSize, 720);
    EXPECT_EQ(list[1].wifiName, "Other_kh81");
    EXPECT_EQ(list[1].ip, "127.0.0.8");
}

TEST_F(DeviceSearchTest, RepliesToEveryRequestAreListedOnce) {
    // The responder answers all three requests, each with a duplicate and a bad reply.
    FakeSsdpResponder::Style lf;
    // This reply differs in form only, with bare line feeds and a space after the colon, and must
    // still be accepted.
    lf.lfOnly = true;
    lf.spaceAfterColon = true;
    FakeSsdpResponder::Style wrongStatus;
    // Replies with another status or without a location are dropped, so neither C_ke51 nor D_ke51
    // may show up in the list.
    wrongStatus.statusLine = "HTTP/1.1 404 Not Found";
    FakeSsdpResponder::Style noLocation;
    noLocation.withLocation = false;
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "A_ke51") << FakeSsdpResponder::reply("10.0.0.2", "A_ke51")
                      << FakeSsdpResponder::reply("10.0.0.3", "B_ke51", lf)
                      << FakeSsdpResponder::reply("10.0.0.4", "C_ke51", wrongStatus)
                      << FakeSsdpResponder::reply("10.0.0.5", "D_ke51", noLocation);
    ASSERT_TRUE(addDisplay(5, fine("P_ke51")));
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);
    ASSERT_EQ(responder.requests.size(), 3);
    ASSERT_EQ(r.results.size(), 1u);
    const QList<DeviceInfo>& list = r.results[0];
    // Five replies to each of three requests make 15 datagrams. They leave two entries, A_ke51 and
    // B_ke51, and the scan adds the third.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].wifiName, "A_ke51");
    // A_ke51 comes from two addresses in each round; the first one read stays.
    EXPECT_EQ(list[0].ip, "10.0.0.1");
    // The space after the colon is kept as part of the name, so the expected name starts with one.
    EXPECT_EQ(list[1].wifiName, " B_ke51");
    EXPECT_EQ(list[1].ip, "10.0.0.3");
    EXPECT_EQ(list[2].wifiName, "P_ke51");
}

TEST_F(DeviceSearchTest, SameNameOnTwoAddressesIsListedOnce) {
    ASSERT_TRUE(addDisplay(5, fine("Twin_ke51")));
    ASSERT_TRUE(addDisplay(6, fine("Twin_ke51")));
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);
    ASSERT_EQ(r.results.size(), 1u);
    ASSERT_EQ(r.results[0].size(), 1);
    // The address is not checked: both displays answer without a set order, so either may be found
    // first.
    EXPECT_EQ(r.results[0][0].wifiName, "Twin_ke51");
}

TEST_F(DeviceSearchTest, ManyDisplaysAllFound) {
    // Addresses 2 to 40 make 39 displays, each with its own number in its name, so the loop below
    // can match every name to its address.
    for (int last = 2; last <= 40; ++last) ASSERT_TRUE(addDisplay(last, fine(QByteArray("Disp_ke51_") + QByteArray::number(last))));
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0].size(), 39);
    for (int last = 2; last <= 40; ++last) {
        const DeviceInfo* d = findByName(r.results[0], QStringLiteral("Disp_ke51_%1").arg(last));
        ASSERT_NE(d, nullptr) << last;
        EXPECT_EQ(d->ip, QStringLiteral("127.0.0.%1").arg(last));
    }
}

struct NoWifiCase {
    const char* label;
    const char* address;
};
void PrintTo(const NoWifiCase& c, std::ostream* os) { *os << c.label; }

class NoWifiAddress : public DiscoveryFixture, public ::testing::WithParamInterface<NoWifiCase> {};

TEST_P(NoWifiAddress, EmptyResultAndTheFixedToast) {
    // The scan needs an IPv4 address to know which hosts to probe. None of the three values gives
    // one, so the search must end after the SSDP phase.
    wifiAddress = QString::fromUtf8(GetParam().address);
    testing_support::UserMessageRecorder told;
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "Ssdp_ke51");
    FakeProbeServer* display = addDisplay(5, fine("P_ke51"));
    ASSERT_TRUE(display);
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);

    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_TRUE(r.results[0].isEmpty());
    // The whole list is compared, so the message must be shown exactly once.
    EXPECT_EQ(told.list, (QList<UserMessage>{{QString(), QStringLiteral("请确认是否已正确连接WIFI"), false}}));
    // Without a usable address not even the display on loopback may be contacted.
    EXPECT_TRUE(display->connections.isEmpty());
    // The SSDP phase ran; its result stays in the search's own list.
    ASSERT_EQ(search.deviceInfoList().size(), 1);
    EXPECT_EQ(search.deviceInfoList()[0].wifiName, "Ssdp_ke51");
    // The search must be over after this early end too; otherwise the next call would join a
    // search that never finishes.
    EXPECT_FALSE(search.isSearching());
}

// The test names go by position in the list of values, so a new or moved value needs this function
// changed with it.
INSTANTIATE_TEST_SUITE_P(Cases, NoWifiAddress,
                         ::testing::Values(NoWifiCase{"none", ""}, NoWifiCase{"not an address", "wlan0"},
                                           NoWifiCase{"ipv6", "fe80::1"}),
                         [](const auto& info) { return std::string(info.index == 0 ? "none" : info.index == 1 ? "name" : "ipv6"); });

TEST_F(DeviceSearchTest, DefaultWifiSourceIsThePlatform) {
    // Left untouched, so its wifiIPv4 is the built-in source and not one set by the fixture.
    DiscoveryConfig defaults;
    platform.wifi->ip = "192.168.7.3";
    EXPECT_EQ(defaults.wifiIPv4(), "192.168.7.3");
    // The same config object is asked again after the registry is emptied. The empty answer shows
    // that the address is read on each call and not kept from the first one.
    PlatformRegistry::instance().clear();
    EXPECT_EQ(defaults.wifiIPv4(), "");
}

TEST_F(DeviceSearchTest, LocalSsdpPortInUseStillCompletes) {
    QUdpSocket blocker;
    // Port 0 lets the system choose a free port, which localPort() then hands to the config. The
    // socket lives to the end of the test, so the port stays taken during the whole search.
    ASSERT_TRUE(blocker.bind(QHostAddress::LocalHost, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    config.ssdpLocalPort = blocker.localPort();
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "Ssdp_ke51");
    ASSERT_TRUE(addDisplay(5, fine("P_ke51")));
    NetDeviceSearch search(config);
    const SearchRecord r = run(search);
    // With its port taken the search sends no request, so the prepared SSDP reply is never used
    // and the one result comes from the scan.
    EXPECT_TRUE(responder.requests.isEmpty());
    ASSERT_EQ(r.results.size(), 1u);
    ASSERT_EQ(r.results[0].size(), 1);
    EXPECT_EQ(r.results[0][0].wifiName, "P_ke51");
    // Progress keeps its usual course from 1 to 100, so a caller sees no difference when the SSDP
    // phase cannot send.
    EXPECT_EQ(r.progress.front().percent, 1);
    EXPECT_EQ(r.progress.back().percent, 100);
}

// A second search while one runs joins it: one SSDP socket, both callers get the result once.
TEST_F(DeviceSearchTest, SecondSearchJoinsTheRunningOne) {
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "Ssdp_ke51");
    ASSERT_TRUE(addDisplay(5, fine("P_ke51")));
    NetDeviceSearch search(config);
    std::vector<QList<DeviceInfo>> first, second;
    std::vector<int> secondProgress;
    const qint64 start = clock->nowMs();
    search.searchNetDevice([&](const QList<DeviceInfo>& l) { first.push_back(l); }, [](int) {});
    clock->advance(150);
    // Waits until the first request is out, so that the second call surely meets a search already
    // running.
    ASSERT_TRUE(testing_support::waitUntil([&] { return responder.requests.size() == 1; }));
    EXPECT_TRUE(search.isSearching());
    search.searchNetDevice([&](const QList<DeviceInfo>& l) { second.push_back(l); },
                           [&](int p) { secondProgress.push_back(p); });
    ASSERT_TRUE(driveSearch(start, [&] { return !first.empty() && !second.empty(); }));
    finishTimers();  // a second answer to either caller would come on the way
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[0].size(), 2);
    // Three requests serve both callers; a second search of its own would have made it six.
    EXPECT_EQ(responder.requests.size(), 3);
    ASSERT_FALSE(secondProgress.empty());
    // The second caller misses the steps from before it joined but must still see the end.
    EXPECT_EQ(secondProgress.back(), 100);
}

TEST_F(DeviceSearchTest, NextSearchStartsEmptyEvenFromInsideOnDone) {
    FakeProbeServer* display = addDisplay(5, fine("P_ke51"));
    ASSERT_TRUE(display);
    NetDeviceSearch search(config);
    std::vector<QList<DeviceInfo>> results;
    // Declared before it is assigned because the lambda passes it on to the next search. It is
    // captured by reference, so it has to outlive both searches.
    std::function<void(const QList<DeviceInfo>&)> onDone;
    onDone = [&](const QList<DeviceInfo>& l) {
        results.push_back(l);
        // Only the first result starts another search; without this check each end would start the
        // next one.
        if (results.size() == 1) {
            // The display falls silent before the second search, so a P_ke51 in the second result
            // could only be left over from the first.
            display->script.mode = Mode::silent;
            search.searchNetDevice(onDone, [](int) {});
            // Checked right after the call, since the old list must be gone at once and not only
            // when the new search finds something.
            EXPECT_TRUE(search.deviceInfoList().isEmpty());
        }
    };
    const qint64 start = clock->nowMs();
    search.searchNetDevice(onDone, [](int) {});
    ASSERT_TRUE(driveSearch(start, [&] { return !results.empty(); }));
    // The second search began inside the first one's callback, so its time is counted from the
    // present clock and not from start.
    ASSERT_TRUE(driveSearch(clock->nowMs(), [&] { return results.size() >= 2; }));
    finishTimers();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].size(), 1);
    EXPECT_TRUE(results[1].isEmpty());
}

TEST_F(DeviceSearchTest, DestroyedMidScanCallsNothingAndClosesConnections) {
    FakeProbeServer::Script quiet;
    quiet.mode = Mode::silent;
    FakeProbeServer* display = addDisplay(5, quiet);
    ASSERT_TRUE(display);
    int calls = 0;
    bool destroyed = false;
    auto search = std::make_unique<NetDeviceSearch>(config);
    // Hosts that refuse at once may report progress before the silent one is reached:
    // only what comes after the search is gone counts.
    search->searchNetDevice([&](const QList<DeviceInfo>&) { if (destroyed) ++calls; },
                            [&](int) { if (destroyed) ++calls; });
    // Jumps over the whole SSDP window in one step, since only the scan matters here.
    clock->advance(config.ssdpWindowMs);
    ASSERT_TRUE(testing_support::waitUntil([&] { return display->settled == 1; }, 10000));
    ASSERT_TRUE(testing_support::drainQueued());
    // Makes sure a timer is running before the search goes; otherwise the check that none is left
    // would prove nothing.
    ASSERT_FALSE(clock->dues().empty()) << "the silent display's reply wait runs";
    search.reset();
    destroyed = true;
    EXPECT_FALSE(clock->nextDue()) << "no timer of the search is left";
    // The display learns of the closed connection through a real socket, so this may take a
    // moment.
    EXPECT_TRUE(testing_support::waitUntil([&] { return display->closedConnections() == 1; }))
        << "the probe connection is closed";
    EXPECT_EQ(display->connections.size(), 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(DeviceSearchTest, NoDescriptorIsLeftOpen) {
    ASSERT_TRUE(addDisplay(5, fine("P_ke51")));
    FakeProbeServer::Script quiet;
    quiet.mode = Mode::silent;
    // The two displays cover both ways a probe ends, by a reply and by running out of time, and
    // the SSDP reply brings that socket into use as well.
    ASSERT_TRUE(addDisplay(6, quiet));
    responder.replies << FakeSsdpResponder::reply("10.0.0.1", "Ssdp_ke51");
    NetDeviceSearch search(config);
    run(search);  // warms up whatever Qt opens once
    // Counted after a full search, so only what the second one leaves behind can change the
    // number.
    const int before = openDescriptors();
    const SearchRecord r = run(search);
    ASSERT_EQ(r.results.size(), 1u);
    // The same search object is used again, and two entries rather than four show that it started
    // from an empty list.
    EXPECT_EQ(r.results[0].size(), 2);
    // The fake displays' server-side sockets close on their own; give them a moment.
    testing_support::waitUntil([&] { return openDescriptors() <= before; }, 3000);
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
