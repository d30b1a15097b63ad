// The user-message seam: who answers while handlers come and go, what a message
// carries, and a handler that throws or is missing.
#include "common/utils/user_messages.h"
#include "support/log_capture.h"

#include <QList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Keeps what a handler is told. The handler holds a pointer to this object, so the object has to
// outlive the handle that install() returns; the tests declare it first for that reason.
struct Heard {
    QList<UserMessage> list;
    UserMessages::Handler handler() {
        return [this](const UserMessage& m) { list.append(m); };
    }
};

// error() and success() fill the key, text() fills the literal text and counts as a failure unless
// told otherwise. The other string stays empty.
TEST(UserMessages, EachKindReachesTheHandlerAsTold) {
    Heard heard;
    const auto handle = UserMessages::install(heard.handler());
    UserMessages::error(QStringLiteral("transcodeFail"));
    UserMessages::success(QStringLiteral("connSuccess"));
    UserMessages::text(QStringLiteral("文件不存在"));
    UserMessages::text(QStringLiteral("done"), true);
    const QList<UserMessage> expected = {
        {QStringLiteral("transcodeFail"), QString(), false},
        {QStringLiteral("connSuccess"), QString(), true},
        {QString(), QStringLiteral("文件不存在"), false},
        {QString(), QStringLiteral("done"), true},
    };
    EXPECT_EQ(heard.list, expected);
}

// Handlers stack up: "a" reaches the second one alone, and once its handle is reset "b" goes to
// the first, which was never installed again.
TEST(UserMessages, TheLatestLiveHandlerAnswersAlone) {
    Heard first, second;
    const auto firstHandle = UserMessages::install(first.handler());
    auto secondHandle = UserMessages::install(second.handler());
    UserMessages::error(QStringLiteral("a"));
    EXPECT_TRUE(first.list.isEmpty());
    EXPECT_EQ(second.list.size(), 1);

    secondHandle.reset();
    UserMessages::error(QStringLiteral("b"));
    ASSERT_EQ(first.list.size(), 1);
    EXPECT_EQ(first.list[0].key, "b");
    EXPECT_EQ(second.list.size(), 1);
}

// Needs no handler to be installed, so a handle kept alive by another test would break it.
TEST(UserMessages, WithNobodyToShowItAMessageGoesToTheLog) {
    testing_support::LogCapture log;
    UserMessages::error(QStringLiteral("plzInput8Password"));
    UserMessages::text(QStringLiteral("请确认是否已正确连接WIFI"));
    EXPECT_TRUE(log.contains(QStringLiteral("plzInput8Password")));
    EXPECT_TRUE(log.contains(QStringLiteral("请确认是否已正确连接WIFI")));
}

TEST(UserMessages, AHandlerThatThrowsStaysInTheSeam) {
    int calls = 0;
    // The handle has to be kept, as the handler lasts only as long as it does.
    const auto handle = UserMessages::install([&](const UserMessage&) {
        ++calls;
        throw std::runtime_error("handler's fault");
    });
    EXPECT_NO_THROW(UserMessages::error(QStringLiteral("x")));
    EXPECT_NO_THROW(UserMessages::text(QStringLiteral("y")));
    // Two calls: a handler that threw stays installed and gets the next message.
    EXPECT_EQ(calls, 2);
}

}  // namespace
