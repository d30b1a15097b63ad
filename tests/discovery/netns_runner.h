#pragma once
// Runs the current test again in a private network namespace whose only interface is
// lo, with multicast switched on, so that its traffic cannot reach any real network.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>

namespace discovery_test {

inline constexpr const char* netnsMarker = "ORVANTA_DISCOVERY_NETNS";

inline bool insidePrivateNetwork() { return qEnvironmentVariable(netnsMarker) == QLatin1String("1"); }

// Only lo may exist in the namespace; anything else and the test must not send.
inline bool onlyLoopbackExists() {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    return all.size() == 1 && all.front().name() == QLatin1String("lo");
}

struct NetnsRun {
    bool skipped = false;
    int exitCode = -1;
    QString output;
};

inline NetnsRun rerunInPrivateNetwork(const QString& setup) {
    NetnsRun run;
    QProcess check;
    check.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")});
    if (!check.waitForFinished(10000) || check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0) {
        run.skipped = true;
        return run;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(netnsMarker), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral("ip link set lo up && ip link set lo multicast on && %1 exec \"$0\" \"$1\"").arg(setup);
    child.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                           QCoreApplication::applicationFilePath(), filter});
    if (!child.waitForFinished(120000)) child.kill();
    child.waitForFinished(5000);
    run.output = QString::fromLocal8Bit(child.readAll());
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return run;
}

}  // namespace discovery_test

// First line of a test that must run in a private network namespace. Outside, it runs the
// test there and reports its result; without permission for `unshare -n` it skips.
#define RUN_IN_PRIVATE_NETWORK(setup)                                                                   \
    do {                                                                                                \
        if (!::discovery_test::insidePrivateNetwork()) {                                                \
            const ::discovery_test::NetnsRun run = ::discovery_test::rerunInPrivateNetwork(setup);      \
            if (run.skipped)                                                                            \
                GTEST_SKIP() << "unshare -n is not permitted here (needs root): this test only runs "   \
                                "in a private network namespace and is skipped";                        \
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();                                     \
            if (run.exitCode == 0 && run.output.contains("[  SKIPPED ]"))                               \
                GTEST_SKIP() << run.output.toStdString();                                               \
            EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test."))                                    \
                << "the test did not run in the namespace:\n" << run.output.toStdString();             \
            return;                                                                                     \
        }                                                                                               \
        ASSERT_TRUE(::discovery_test::onlyLoopbackExists()) << "refusing to run outside a private "     \
                                                               "network namespace with only lo";        \
    } while (0)
