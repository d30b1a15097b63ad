// The send queue of one setting as a decision table: what goes out, what waits, and
// what a refusal puts back.
#include "pages/paramsConfig/coalesced_send.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// 'o' offer a value, 'a' accepted, 'r' refused, 'p' the display reports a value.
struct Step {
    char what;
    int value = 0;
};

struct Case {
    const char* what;
    int confirmed;
    std::vector<Step> steps;
    std::vector<int> sent;      // values that went out, in order
    std::vector<int> restored;  // values put back, in order
    int confirmedAfter;
    bool busyAfter;
};

TEST(CoalescedSendTest, SendsOneAtATimeAndPutsBackTheKnownValue) {
    const Case cases[] = {
        {"one accepted send", 8, {{'o', 3}, {'a'}}, {3}, {}, 3, false},
        {"one refused send", 8, {{'o', 3}, {'r'}}, {3}, {8}, 8, false},
        {"a burst keeps only the newest waiting", 8, {{'o', 1}, {'o', 2}, {'o', 3}, {'o', 4}, {'a'}, {'a'}},
         {1, 4}, {}, 4, false},
        {"a refusal with a newer value waiting puts nothing back", 8, {{'o', 1}, {'o', 5}, {'r'}, {'a'}}, {1, 5}, {}, 5,
         false},
        {"both refused: back to the value before the gesture", 8, {{'o', 1}, {'o', 5}, {'r'}, {'r'}}, {1, 5}, {8}, 8,
         false},
        {"accepted then refused: back to the accepted one", 8, {{'o', 1}, {'o', 5}, {'a'}, {'r'}}, {1, 5}, {1}, 1,
         false},
        {"a report while sending becomes the fallback", 8, {{'o', 1}, {'p', 6}, {'r'}}, {1}, {6}, 6, false},
        {"a report without a send", 8, {{'p', 6}}, {}, {}, 6, false},
        {"an answer nobody waits for changes nothing", 8, {{'a'}, {'r'}}, {}, {}, 8, false},
        {"still waiting for the display", 8, {{'o', 1}, {'o', 2}}, {1}, {}, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoalescedSend queue(c.confirmed);
        std::vector<int> sent, restored;
        for (const Step& s : c.steps) {
            switch (s.what) {
            case 'o':
                if (queue.offer(s.value)) sent.push_back(s.value);
                break;
            case 'p': queue.reported(s.value); break;
            default: {
                const auto out = queue.answered(s.what == 'a');
                if (out.next) sent.push_back(*out.next);
                if (out.restore) restored.push_back(*out.restore);
            }
            }
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(restored, c.restored);
        EXPECT_EQ(queue.confirmed(), c.confirmedAfter);
        EXPECT_EQ(queue.busy(), c.busyAfter);
    }
}

}  // namespace
