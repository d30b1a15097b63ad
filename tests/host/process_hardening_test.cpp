// The program's start-up closes core dumps off, unless the environment allows them.
#include "platform/process_hardening.h"
#include "support/event_loop.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::waitUntil;

namespace {

constexpr rlim_t kSomeCoreLimit = 1 << 20;

// Gives the calling process a core limit above zero, so a start-up that lowers it shows.
bool raiseCoreLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0) return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kSomeCoreLimit) {
        limit.rlim_max = kSomeCoreLimit;  // only root may raise it
    }
    limit.rlim_cur = kSomeCoreLimit;
    return setrlimit(RLIMIT_CORE, &limit) == 0;
}

struct Report {
    int dumpableBefore = -1;
    int dumpableAfter = -1;
    rlim_t coreSoft = 0;
    rlim_t coreHard = 0;
    bool applied = false;
    bool raised = false;
};

// Runs the start-up's hardening in a child process (it cannot be undone in this one),
// with the switch set to `allow` (nullptr: unset), and reports what it left.
Report hardenedChild(const char* allow) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        Report r;
        r.raised = raiseCoreLimit();
        if (allow) setenv(ProcessHardening::allowVariable, allow, 1);
        else unsetenv(ProcessHardening::allowVariable);
        r.dumpableBefore = prctl(PR_GET_DUMPABLE);
        r.applied = ProcessHardening::apply();
        r.dumpableAfter = prctl(PR_GET_DUMPABLE);
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        r.coreSoft = limit.rlim_cur;
        r.coreHard = limit.rlim_max;
        const bool sent = write(pipeEnds[1], &r, sizeof r) == ssize_t(sizeof r);
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    Report r;
    const bool got = pid > 0 && read(pipeEnds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(pipeEnds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    EXPECT_TRUE(got) << "the child reported nothing";
    return r;
}

// The core file limits of a running process, as /proc shows them ("" while unknown).
QString coreLimitLine(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return QString();
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size")) return QString::fromLatin1(line.simplified());
    }
    return QString();
}

}  // namespace

TEST(ProcessHardening, StartUpClosesCoreDumpsOffUnlessAllowed) {
    const Report hardened = hardenedChild(nullptr);
    ASSERT_TRUE(hardened.raised) << "the child could not get a core limit to lower";
    ASSERT_EQ(hardened.dumpableBefore, 1);
    EXPECT_TRUE(hardened.applied);
    EXPECT_EQ(hardened.dumpableAfter, 0);
    EXPECT_EQ(hardened.coreSoft, rlim_t(0));
    EXPECT_EQ(hardened.coreHard, rlim_t(0));

    const Report allowed = hardenedChild("1");
    EXPECT_FALSE(allowed.applied);
    EXPECT_EQ(allowed.dumpableAfter, 1);
    EXPECT_EQ(allowed.coreSoft, kSomeCoreLimit) << "the limit stays as it was";

    // Only "1" allows them.
    for (const char* other : {"", "0", "yes"}) {
        const Report r = hardenedChild(other);
        EXPECT_TRUE(r.applied) << other;
        EXPECT_EQ(r.dumpableAfter, 0) << other;
    }
}

// The real program, as started: once its core limit reads 0, /proc shows it as not
// dumpable (its files there belong to root, not to the user it runs as). Run as root,
// the program is started as "nobody" so that the owner tells.
TEST(ProcessHardening, TheStartedProgramIsNotDumpable) {
    const bool root = geteuid() == 0;
    const uid_t runAs = root ? 65534 : geteuid();
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &limit), 0);
    if (!root && limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kSomeCoreLimit)
        GTEST_SKIP() << "the hard core limit leaves nothing to lower";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_EQ(chmod(data.path().toLocal8Bit().constData(), 0777), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QString::fromLatin1(ProcessHardening::allowVariable));
    env.insert("ORVANTA_DATA_DIR", data.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ORVANTA_WIFI_IP", "127.0.0.1");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setChildProcessModifier([root] {
        if (!raiseCoreLimit()) _exit(125);
        if (root) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        }
    });
    program.start(QStringLiteral(ORVANTA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    // main() has run its first line once the limit reads 0.
    const bool lowered = waitUntil([&] { return coreLimitLine(pid).endsWith(" 0 0 bytes"); }, 10000);
    struct stat status {};
    const bool seen = stat(QStringLiteral("/proc/%1/status").arg(pid).toLocal8Bit().constData(), &status) == 0;
    program.kill();
    program.waitForFinished(10000);

    ASSERT_TRUE(lowered) << "core limit left at: " << coreLimitLine(pid).toStdString();
    ASSERT_TRUE(seen);
    if (runAs == 0) GTEST_SKIP() << "run as root without another user: the owner tells nothing";
    EXPECT_EQ(status.st_uid, uid_t(0)) << "its /proc files belong to the user it runs as: dumpable";
}
