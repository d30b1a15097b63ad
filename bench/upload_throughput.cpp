// Upload link throughput on loopback against a plain TCP writer.
//
//   upload_throughput [--mib N | --bytes N] [--rounds N]   (default 512 MiB, 3 rounds)
//
// Writes a file of that size into a temporary folder and starts the fake upload
// server in a child process (this program with --serve). Each round uploads the
// file with FileUploadLink, then sends the same message bytes over a plain
// QTcpSocket with large writes to the same server. Prints the rates of each round,
// the medians and their ratio, and the peak resident memory of this process
// (VmHWM) before and after the first upload.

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
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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
    // Port 0 lets the system choose a free port, so the parent has to learn it from the line
    // printed next.
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    std::printf("port %u\n", unsigned(server.port()));
    // Standard output is a pipe here and therefore block buffered; without the flush the parent
    // would wait for a line still held in this process.
    std::fflush(stdout);
    // One line per finished upload, such as "upload 1048576 1", in the exact shape that
    // serverReport() parses.
    QObject::connect(&server, &FakeUploadServer::uploadEnded, [&](int i) {
        const ReceivedUpload& u = server.uploads()[i];
        std::printf("upload %lld %d\n", static_cast<long long>(u.dataBytes), u.complete() ? 1 : 0);
        std::fflush(stdout);
    });
    // Ends when the parent closes our input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char b[64];
        // What arrives on the input is discarded; only end of file or a read error matters, and
        // either ends the event loop.
        if (::read(STDIN_FILENO, b, sizeof b) <= 0) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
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

// The plain sender: header, then the file in 1 MiB writes, with at most 4 MiB queued.
bool plainSend(quint16 port, const QString& path, const QString& name, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QTcpSocket socket;
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] {
        failed = true;
        loop.quit();
    });
    // Both a connection and an error end the same loop, so the flag and the socket state are
    // checked afterwards to tell them apart.
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    socket.connectToHost("127.0.0.1", port);
    loop.exec();
    if (failed || socket.state() != QAbstractSocket::ConnectedState) return false;

    socket.write(TransferFrames::uploadHeader(name, size));
    QByteArray block(mib, Qt::Uninitialized);
    bool done = false;
    // Tops up the socket queue, first by a direct call and then on each bytesWritten signal, so
    // the file is never held in memory whole. A read result of 0 or less ends the data, and main()
    // compares the count the server received with the size.
    auto fill = [&] {
        // The limit is tested before a block is added, so the queue stays below 4 MiB plus one
        // block.
        while (!failed && !done && socket.bytesToWrite() < 4 * mib) {
            const qint64 n = file.read(block.data(), block.size());
            if (n <= 0) {
                done = true;
                break;
            }
            socket.write(block.constData(), n);
            socket.flush();
        }
        if (failed || (done && socket.bytesToWrite() == 0)) loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::bytesWritten, fill);
    fill();
    // The direct call may already have sent everything. A quit() on a loop that is not running has
    // no effect, so entering it then would wait for a signal that has already gone by.
    if (!(done && socket.bytesToWrite() == 0)) loop.exec();
    if (failed) return false;
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    socket.disconnectFromHost();
    // With nothing left to send, the socket may be closed already and its disconnected signal
    // past; the loop is entered only while the close is pending.
    if (socket.state() != QAbstractSocket::UnconnectedState) loop.exec();
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the options are read, since the child runs this same executable and must not
    // start a benchmark of its own.
    if (args.contains("--serve")) return serve();

    qint64 size = 512 * mib;
    int rounds = 3;
    // The bound guarantees a value after each option, so an option in last place is ignored. When
    // --mib and --bytes are both given, the later one wins. Text that is not a number reads as 0,
    // which is refused for the rounds but is a valid, empty size.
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
    // Only the child's error output is forwarded; its standard output stays readable here, because
    // it carries the port and the upload reports.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(app.applicationFilePath(), {"--serve"});
    if (!child.waitForStarted() || !child.waitForReadyRead(10000)) {
        std::fprintf(stderr, "fake upload server did not start\n");
        return 1;
    }
    // The first line looks like "port 40123", and its second field is the number; a missing field
    // turns into 0.
    const quint16 port = quint16(child.readLine().trimmed().split(' ').value(1).toUInt());
    std::printf("file: %lld bytes (%.1f MiB); fake upload server on 127.0.0.1:%u\n",
                static_cast<long long>(size), double(size) / mib, unsigned(port));

    // VmHWM never falls, so the baseline is read after the file has been written and the child
    // started. Their cost is then in both readings and drops out of the difference.
    const qint64 hwmIdle = procStatusKiB("VmHWM");
    qint64 hwmAfterFirstUpload = 0;

    TransferConfig config;
    config.address = "127.0.0.1";
    config.uploadPort = port;
    const FileModel file{name, path, size, "mp4"};

    // Link and plain writer take turns, so both see the same machine.
    QList<double> linkRates, plainRates;
    bool ok = true;
    for (int round = 1; round <= rounds; ++round) {
        QEventLoop loop;
        bool linkOk = false;
        QElapsedTimer clock;
        clock.start();
        FileUploadLink::send(config, file, 241, nullptr, [&](bool result, int) {
            linkOk = result;
            loop.quit();
        });
        loop.exec();
        // The time is taken before waiting for the server's report, as it is for the plain writer,
        // so neither rate includes that wait.
        const qint64 linkNs = clock.nsecsElapsed();
        qint64 linkBytes = 0;
        bool linkWhole = false;
        // Each report is consumed before the next upload starts; the lines carry no identifier and
        // are matched to uploads by order alone.
        const bool linkReported = serverReport(child, linkBytes, linkWhole);
        // Read before the first plainSend(), whose own queue could raise the peak.
        if (round == 1) hwmAfterFirstUpload = procStatusKiB("VmHWM");

        clock.restart();
        const bool plainOk = plainSend(port, path, name, size);
        const qint64 plainNs = clock.nsecsElapsed();
        qint64 plainBytes = 0;
        bool plainWhole = false;
        const bool plainReported = serverReport(child, plainBytes, plainWhole);

        const bool linkGood = linkOk && linkReported && linkWhole && linkBytes == size;
        const bool plainGood = plainOk && plainReported && plainWhole && plainBytes == size;
        ok = ok && linkGood && plainGood;
        // Both rates count the file's bytes only, leaving out the header that is sent ahead of
        // them.
        linkRates.append(mibPerSecond(size, linkNs));
        plainRates.append(mibPerSecond(size, plainNs));
        std::printf("round %d: upload link %s %.3f s %.1f MiB/s | plain writer %s %.3f s %.1f MiB/s | ratio %.2f\n",
                    round, linkGood ? "ok" : "FAILED", double(linkNs) / 1e9, linkRates.last(),
                    plainGood ? "ok" : "FAILED", double(plainNs) / 1e9, plainRates.last(),
                    linkRates.last() / std::max(plainRates.last(), 1e-9));
    }
    const qint64 hwmEnd = procStatusKiB("VmHWM");

    // Closing the channel gives the child end of file on its input, which is what makes serve()
    // leave its event loop.
    child.closeWriteChannel();
    child.waitForFinished(5000);

    const double linkRate = median(linkRates);
    const double plainRate = median(plainRates);
    const double ratio = plainRate > 0 ? linkRate / plainRate : 0;
    std::printf("median: upload link %.1f MiB/s, plain writer %.1f MiB/s, ratio %.2f (target >= 0.50)\n", linkRate,
                plainRate, ratio);
    std::printf("peak resident memory (VmHWM): %lld KiB before, %lld KiB after the first upload "
                "(+%lld KiB, target < 65536 KiB), %lld KiB at the end (plain writer's 4 MiB queue included)\n",
                static_cast<long long>(hwmIdle), static_cast<long long>(hwmAfterFirstUpload),
                static_cast<long long>(hwmAfterFirstUpload - hwmIdle), static_cast<long long>(hwmEnd));
    std::printf("result: %s\n", ok ? "every transfer arrived whole" : "SOME TRANSFER FAILED");
    // The exit status reflects complete transfers only; the printed speed and memory targets do
    // not affect it.
    return ok ? 0 : 1;
}
