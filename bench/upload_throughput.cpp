// Upload link throughput on loopback against a plain POSIX sender.
//
//   upload_throughput [--mib N | --bytes N] [--rounds N]   (default 512 MiB, 5 rounds)
//
// Writes a file of that size into a temporary folder and starts the fake upload
// server in a child process (this program with --serve); like a display, it reads the
// declared length and closes. Each round uploads the file with FileUploadLink and
// sends the same message with the plain sender (a blocking socket, the file read and
// written in 4 MiB pieces, then its half closed and the server's close awaited: the
// link's own rule for success), taking turns which goes first. Prints the rates of
// each round, the medians and their ratio, the peak resident memory of this process
// (VmHWM) before and after the first upload, and the load average.
//
// Target: the link at 0.9 x the plain sender or more, and less than 16 MiB of peak
// memory for the upload.

#include "child_server.h"
#include "fake_upload_server.h"
#include "proc_status.h"
#include "model/file_model.h"
#include "socket/file_upload_link.h"
#include "socket/transfer_config.h"
#include "socket/transfer_frames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Typed as qint64 so that sizes multiplied by it are worked out in 64 bits: 4096 * mib is
// 4294967296, which a 32-bit int could not hold.
constexpr qint64 mib = 1 << 20;

// The byte count becomes a double before the divisions, so no fraction is lost: 536870912 bytes in
// 2000000000 ns give 512 / 2 = 256 MiB/s. A zero or negative time gives 0 rather than a division
// by zero.
double mibPerSecond(qint64 bytes, qint64 ns) { return ns > 0 ? double(bytes) / mib / (double(ns) / 1e9) : 0; }

// Takes its list by value because it sorts it, which leaves the caller's round order alone. With
// 10, 20, 40 and 50 the two middle values, at indexes 1 and 2, average to 30; an odd count takes
// the single middle value.
double median(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The server side: a child process so its buffers do not count for the uploader.
int serve() {
    FakeUploadServer server;
    server.keepData(false);
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    QObject::connect(&server, &FakeUploadServer::uploadEnded, [&](int i) {
        const ReceivedUpload& u = server.uploads()[i];
        std::printf("upload %lld %d\n", static_cast<long long>(u.dataBytes), u.complete() ? 1 : 0);
        std::fflush(stdout);
    });
    return runUntilParentCloses();
}

// Waits for the child's report of one upload: its data bytes and whether it was whole.
bool serverReport(QProcess& child, qint64& bytes, bool& whole) {
    // A read can deliver part of a line, so this waits until a whole one is buffered. The 60
    // seconds apply to each wait, not to their sum.
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000)) return false;
    }
    const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
    // Anything but three fields starting with "upload" is refused before the outputs are touched,
    // so the caller's initial values stay in place.
    if (parts.size() != 3 || parts[0] != "upload") return false;
    bytes = parts[1].toLongLong();
    whole = parts[2] == "1";
    return true;
}

// Fills one block with pseudo-random bytes and writes it repeatedly until the size is reached;
// size 0 leaves an empty file. The fixed seed gives the same content on each run.
bool makeFile(const QString& path, qint64 size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray block(mib, Qt::Uninitialized);
    quint32 x = 12345;
    for (char& c : block) {
        // The unsigned arithmetic wraps modulo 2^32 by definition, and the top byte of the state
        // becomes the data.
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    // For 2.5 MiB the writes are 1, 1 and 0.5 MiB. The counter still drops by a full block at the
    // end and goes negative, which ends the loop.
    for (qint64 left = size; left > 0; left -= block.size()) {
        const qint64 n = std::min<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n) return false;
    }
    // Buffered data that cannot be written is reported here; the destructor would close the file
    // without telling the caller.
    return f.flush();
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// The plain sender: header, then the file in 4 MiB reads and writes on a blocking
// socket; then its half is closed and the server's orderly close awaited.
bool plainSend(quint16 port, const QString& path, const QString& name, qint64 size) {
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (file < 0) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    const QByteArray header = TransferFrames::uploadHeader(name, size);
    ok = ok && writeAll(fd, header.constData(), header.size());
    QByteArray block(4 * mib, Qt::Uninitialized);
    for (qint64 left = size; ok && left > 0;) {
        const ssize_t n = ::read(file, block.data(), size_t(std::min<qint64>(left, block.size())));
        ok = n > 0 && writeAll(fd, block.constData(), n);
        left -= n;
    }
    ok = ok && ::shutdown(fd, SHUT_WR) == 0;
    char b[64];
    ssize_t n = 0;
    while (ok && ((n = ::read(fd, b, sizeof b)) > 0 || (n < 0 && errno == EINTR))) {
    }
    ok = ok && n == 0;
    if (fd >= 0) ::close(fd);
    ::close(file);
    return ok;
}

double loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--serve")) return serve();

    qint64 size = 512 * mib;
    int rounds = 5;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--mib") size = args[i + 1].toLongLong() * mib;
        if (args[i] == "--bytes") size = args[i + 1].toLongLong();
        if (args[i] == "--rounds") rounds = args[i + 1].toInt();
    }
    if (size < 0 || rounds < 1) {
        std::fprintf(stderr, "usage: upload_throughput [--mib N | --bytes N] [--rounds N]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString name = "bench.mp4";
    const QString path = dir.filePath(name);
    if (!dir.isValid() || !makeFile(path, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(app.applicationFilePath(), {"--serve"});
    if (!child.waitForStarted() || !child.waitForReadyRead(10000)) {
        std::fprintf(stderr, "fake upload server did not start\n");
        return 1;
    }
    const quint16 port = quint16(child.readLine().trimmed().split(' ').value(1).toUInt());
    std::printf("file: %lld bytes (%.1f MiB); fake upload server on 127.0.0.1:%u\n",
                static_cast<long long>(size), double(size) / mib, unsigned(port));

    const qint64 hwmIdle = procStatusKiB("VmHWM");
    qint64 hwmAfterFirstUpload = 0;

    TransferConfig config;
    config.address = "127.0.0.1";
    config.uploadPort = port;
    const FileModel file{name, path, size, "mp4"};

    const double loadBefore = loadAverage();
    QList<double> linkRates, plainRates;
    bool ok = true;
    // One upload by the link: its time, and whether the server got the file whole.
    auto linkRound = [&](qint64& ns) {
        QEventLoop loop;
        bool linkOk = false;
        QElapsedTimer clock;
        clock.start();
        FileUploadLink::send(config, file, 241, nullptr, [&](bool result, int) {
            linkOk = result;
            loop.quit();
        });
        loop.exec();
        ns = clock.nsecsElapsed();
        qint64 bytes = 0;
        bool whole = false;
        return serverReport(child, bytes, whole) && linkOk && whole && bytes == size;
    };
    auto plainRound = [&](qint64& ns) {
        QElapsedTimer clock;
        clock.start();
        const bool sent = plainSend(port, path, name, size);
        ns = clock.nsecsElapsed();
        qint64 bytes = 0;
        bool whole = false;
        return serverReport(child, bytes, whole) && sent && whole && bytes == size;
    };
    // Link and plain sender take turns, each going first every other round, so both see
    // the same machine; the link goes first in the first round, for the memory figure.
    for (int round = 1; round <= rounds; ++round) {
        qint64 linkNs = 0, plainNs = 0;
        bool linkGood = false, plainGood = false;
        if (round % 2) {
            linkGood = linkRound(linkNs);
            if (round == 1) hwmAfterFirstUpload = procStatusKiB("VmHWM");
            plainGood = plainRound(plainNs);
        } else {
            plainGood = plainRound(plainNs);
            linkGood = linkRound(linkNs);
        }
        ok = ok && linkGood && plainGood;
        linkRates.append(mibPerSecond(size, linkNs));
        plainRates.append(mibPerSecond(size, plainNs));
        std::printf("round %d: upload link %s %.3f s %.1f MiB/s | plain sender %s %.3f s %.1f MiB/s | ratio %.2f\n",
                    round, linkGood ? "ok" : "FAILED", double(linkNs) / 1e9, linkRates.last(),
                    plainGood ? "ok" : "FAILED", double(plainNs) / 1e9, plainRates.last(),
                    linkRates.last() / std::max(plainRates.last(), 1e-9));
        std::fflush(stdout);
    }
    const qint64 hwmEnd = procStatusKiB("VmHWM");
    const double loadAfter = loadAverage();

    child.closeWriteChannel();
    child.waitForFinished(5000);

    const double linkRate = median(linkRates);
    const double plainRate = median(plainRates);
    const double ratio = plainRate > 0 ? linkRate / plainRate : 0;
    const qint64 growth = hwmAfterFirstUpload - hwmIdle;
    std::printf("median: upload link %.1f MiB/s, plain sender %.1f MiB/s, ratio %.2f (target >= 0.90)\n", linkRate,
                plainRate, ratio);
    std::printf("peak resident memory (VmHWM): %lld KiB before, %lld KiB after the first upload "
                "(+%lld KiB, target < 16384 KiB), %lld KiB at the end (plain sender's 4 MiB piece included)\n",
                static_cast<long long>(hwmIdle), static_cast<long long>(hwmAfterFirstUpload),
                static_cast<long long>(growth), static_cast<long long>(hwmEnd));
    std::printf("load average: %.1f before, %.1f after\n", loadBefore, loadAfter);
    std::printf("result: %s\n", ok ? "every transfer arrived whole" : "SOME TRANSFER FAILED");
    const bool met = ok && ratio >= 0.9 && growth >= 0 && growth < 16 * 1024;
    std::printf("target (link >= 0.90 x plain sender, +< 16 MiB peak memory, every transfer whole): %s\n",
                met ? "met" : "not met");
    return met ? 0 : 1;
}
