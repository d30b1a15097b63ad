// The real serial adapter (libserialport) on a pseudo-terminal: socat makes the pty
// and prints what arrives at its other end; the pty is bound over /dev/tty63 inside a
// private mount namespace, with /sys/class/tty replaced there, so the library lists
// and opens that node and nothing else. No real serial port of the machine is opened.
//
// Each test runs itself again under `unshare --mount` (root only) with a shim
// preloaded that lets the modem-line ioctls succeed on ptys.
#include "pages/page_test_support.h"
#include "pages/tool/port_control_view_model.h"
#include "pages/tool/serial_frame.h"
#include "pages/tool/tool_view_model.h"
#include "platform/system_components.h"
#include "support/event_loop.h"
#include "support/fake_platform.h"
#include "tool_ui_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace testing_support;

namespace {
const char* kInsideFlag = "ORVANTA_PTY_NAMESPACE";
const char* kOuterNamespace = "ORVANTA_OUTER_MOUNT_NAMESPACE";
const QString kNode = QStringLiteral("/dev/tty63");

QString mountNamespace() {
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/ns/mnt", target, sizeof(target) - 1);
    return n > 0 ? QString::fromLocal8Bit(target, int(n)) : QString();
}

bool isPtySlave(const struct stat& st) {
    return S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

// The pty's other end: socat prints every byte that arrives, and the test notes when.
struct FarEnd {
    struct Frame {
        QString bytes;
        qint64 at;
    };
    QProcess socat;
    QByteArray bytes;
    QList<qint64> arrivals;  // per byte
    QElapsedTimer clock;

    void start(const QString& link) {
        clock.start();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("LD_PRELOAD");
        socat.setProcessEnvironment(env);
        QObject::connect(&socat, &QProcess::readyReadStandardOutput, [this] {
            const QByteArray chunk = socat.readAllStandardOutput();
            bytes += chunk;
            for (qsizetype i = 0; i < chunk.size(); ++i) arrivals << clock.elapsed();
        });
        socat.start(QStandardPaths::findExecutable("socat"),
                    {"-u", QStringLiteral("pty,raw,echo=0,link=%1").arg(link), "STDOUT"});
    }
    void stop() {
        if (socat.state() == QProcess::NotRunning) return;
        socat.kill();
        socat.waitForFinished(5000);
    }
    // The bytes in frames of four, each at the time its last byte came.
    QList<Frame> frames() const {
        QList<Frame> out;
        for (qsizetype i = 0; i + SerialFrame::size <= bytes.size(); i += SerialFrame::size)
            out.append({hex(bytes.mid(i, SerialFrame::size)), arrivals[i + SerialFrame::size - 1]});
        return out;
    }
    QStringList frameBytes() const {
        QStringList out;
        for (const Frame& f : frames()) out << f.bytes;
        return out;
    }
};

class SerialPortPtyTest : public ::testing::Test {
protected:
    static bool inside() { return qEnvironmentVariableIsSet(kInsideFlag); }

    void SetUp() override {
        if (!inside()) {
            if (::geteuid() != 0)
                GTEST_SKIP() << "needs root: binds a pseudo-terminal over " << kNode.toStdString()
                             << " in a private mount namespace";
            for (const char* tool : {"unshare", "socat"}) {
                if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
            }
            return;
        }
        ASSERT_NO_FATAL_FAILURE(bindPty());
    }
    void TearDown() override { far.stop(); }

    // Outside: runs this test again in a private mount namespace and answers false.
    // Inside: answers true.
    bool runInsideNamespace() {
        if (inside()) return true;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kInsideFlag, "1");
        env.insert(kOuterNamespace, mountNamespace());
        env.insert("LD_PRELOAD", ORVANTA_PTY_SHIM);
        // In a sanitizer build the shim comes before the sanitizer's runtime.
        const QString asan = env.value("ASAN_OPTIONS");
        env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStandardPaths::findExecutable("unshare"),
                    {"--mount", "--propagation", "private", "--", QCoreApplication::applicationFilePath(), filter});
        EXPECT_TRUE(child.waitForFinished(150000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return false;
    }

    // Binds a fresh pty over the node and gives the library a /sys/class/tty that
    // lists only it.
    void bindPty() {
        const QString outer = qEnvironmentVariable(kOuterNamespace);
        ASSERT_FALSE(outer.isEmpty());
        ASSERT_NE(mountNamespace(), outer) << "not in a mount namespace of its own";
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);

        ASSERT_TRUE(work.isValid());
        const QString link = work.filePath("pty");
        far.start(link);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(link); }, 10000)) << "socat made no pty";
        char pts[PATH_MAX] = {};
        ASSERT_NE(::realpath(QFile::encodeName(link).constData(), pts), nullptr);
        struct stat ptsStat {};
        ASSERT_EQ(::stat(pts, &ptsStat), 0);
        ASSERT_TRUE(isPtySlave(ptsStat)) << pts;
        _ptsDevice = ptsStat.st_rdev;

        const QByteArray node = QFile::encodeName(kNode);
        ASSERT_EQ(::mount(pts, node.constData(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        struct stat nodeStat {};
        ASSERT_EQ(::stat(node.constData(), &nodeStat), 0);
        ASSERT_EQ(nodeStat.st_rdev, ptsStat.st_rdev) << "the node is not the pty";

        ASSERT_EQ(::mount("orvanta-tty", "/sys/class/tty", "tmpfs", 0, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(::symlink("../../devices/platform/orvanta-test/tty/tty63", "/sys/class/tty/tty63"), 0);
    }

    // This process's open handles on the pty.
    int ptyHandles() const {
        int count = 0;
        const QDir fds("/proc/self/fd");
        for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
            struct stat st {};
            if (::stat(QFile::encodeName("/proc/self/fd/" + fd).constData(), &st) == 0 && isPtySlave(st) &&
                st.st_rdev == _ptsDevice)
                ++count;
        }
        return count;
    }
    bool waitForFrames(int count) {
        return waitUntil([&] { return far.frames().size() >= count; }, 10000);
    }

    QTemporaryDir work;
    FarEnd far;
    dev_t _ptsDevice = 0;
};
}  // namespace

TEST_F(SerialPortPtyTest, TheRealPortListsOpensAndPutsWholeFramesOnTheLine) {
    if (!runInsideNamespace()) return;
    LibSerialPortFactory factory;
    std::unique_ptr<SerialPortDriver> port = factory.create();
    EXPECT_EQ(port->listPorts(), QStringList{kNode});
    EXPECT_FALSE(port->open("/dev/orvanta-no-such-port"));
    EXPECT_FALSE(port->lastError().isEmpty());
    EXPECT_FALSE(port->isOpen());

    ASSERT_TRUE(port->open(kNode)) << port->lastError().toStdString();
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(ptyHandles(), 1);
    // Line feed, carriage return, XON and XOFF arguments come out unchanged.
    for (int index : {10, 13, 17, 19}) EXPECT_EQ(port->write(*SerialFrame::playItem(index)), 4) << index;
    EXPECT_EQ(port->blockingWrite(SerialFrame::of(SerialCommand::start), 200), 4);
    ASSERT_TRUE(waitForFrames(5)) << hex(far.bytes).toStdString();
    EXPECT_EQ(far.frameBytes(),
              (QStringList{"b6 05 06 0a", "b6 05 06 0d", "b6 05 06 11", "b6 05 06 13", "b6 01 01 00"}));
    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(ptyHandles(), 0);
    EXPECT_EQ(port->write(SerialFrame::of(SerialCommand::stop)), -1);
}

TEST_F(SerialPortPtyTest, EveryControlPutsItsFramesOnTheRealLineAtItsTimes) {
    if (!runInsideNamespace()) return;
    FakePlatform platform;
    loadKeyTable({"openSerialPortFailed", "plzChooseSerialPort", "serialWriteFailed"});
    ToastRecorder toasts;
    QStringList names;
    for (int i = 1; i <= 12; ++i) names << QStringLiteral("clip%1.mp4").arg(i);
    ASSERT_NO_FATAL_FAILURE(tool_test::writeVideoList(names));

    LibSerialPortFactory factory;
    ToolViewModel tool;
    tool.serialPorts = &factory;
    std::shared_ptr<PortControlViewModel> control = tool.portControl();
    EXPECT_EQ(control->serialPortList, QStringList{kNode});

    control->start();
    ASSERT_TRUE(waitForFrames(2));
    control->setSelectedPlayGapIndex(0);
    control->chooseVideoIndex(11);
    ASSERT_TRUE(waitForFrames(4));
    control->playNext();
    ASSERT_TRUE(waitForFrames(6));
    control->playPre();
    control->playPause();
    control->pressContinuePlay();
    ASSERT_TRUE(waitForFrames(10));
    EXPECT_EQ(ptyHandles(), 1) << "one handle for every control";
    control->stop();
    control->dialogClosed();
    ASSERT_TRUE(waitForFrames(11));

    EXPECT_EQ(far.frameBytes(), (QStringList{"b6 01 01 00", "b6 05 04 00", "b6 05 06 0a", "b6 05 04 00", "b6 05 01 00",
                                             "b6 05 04 00", "b6 05 02 00", "b6 05 03 00", "b6 05 04 00",
                                             "b6 05 04 00", "b6 01 02 00"}));
    const QList<FarEnd::Frame> f = far.frames();
    // The waits as the far end saw them. Its times are taken when this busy process
    // gets round to reading, which can be late by a few tens of milliseconds; the exact
    // times are checked on the test clock.
    const int slack = 50;
    EXPECT_GE(f[1].at - f[0].at, 500 - slack) << "continue follows start after 400 + 100 ms";
    EXPECT_GE(f[3].at - f[2].at, 600 - slack) << "continue follows the item after the 0.5 s gap and 100 ms";
    EXPECT_GE(f[5].at - f[4].at, 100 - slack) << "continue follows next after 100 ms";
    EXPECT_GE(f[9].at - f[7].at, 100 - slack) << "the continue button writes after 100 ms";
    EXPECT_TRUE(waitUntil([&] { return control->pendingSteps() == 0; }));
    EXPECT_EQ(ptyHandles(), 0) << "the closed dialog's handle is closed once its steps have run";
    EXPECT_TRUE(toasts.list.isEmpty());
}
