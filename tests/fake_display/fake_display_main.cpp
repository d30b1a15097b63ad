// fake-display: one or several fake displays on loopback addresses, for trying the
// program without hardware.
//   fake-display --name Orvanta_KE51_0001 --address 127.0.0.5 [--password 12345678] [--count 3]
//                [--media /folder/of/videos]

#include "fake_display.h"
#include "fake_discovery/probe_server.h"
#include "fake_download_server.h"
#include "fake_upload_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// The play-list line and the library line of a media file of `bytes` bytes.
QString playListLine(const QString& file, qint64 bytes) {
    // The size is rounded up to whole K: 1 byte gives 1K, 1024 give 1K, 1025 give 2K, and an empty
    // file gives 0K. The name must stay the first comma field, because the upload and download
    // handlers in main find an item by reading that field back.
    return QStringLiteral("%1,%2K,1").arg(file).arg((bytes + 1023) / 1024);
}
// Same rounding as the play-list line, but with a semicolon after the name and no last field.
QString libraryLine(const QString& file, qint64 bytes) {
    return QStringLiteral("%1;%2K").arg(file).arg((bytes + 1023) / 1024);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A display simulator on loopback addresses."));
    parser.addHelpOption();
    QCommandLineOption name({QStringLiteral("n"), QStringLiteral("name")}, QStringLiteral("Display name."),
                            QStringLiteral("name"), QStringLiteral("Orvanta_KE51_0001"));
    QCommandLineOption address({QStringLiteral("a"), QStringLiteral("address")},
                               QStringLiteral("Loopback address of the first display."), QStringLiteral("address"),
                               QStringLiteral("127.0.0.2"));
    QCommandLineOption password({QStringLiteral("p"), QStringLiteral("password")},
                                QStringLiteral("Login password; none: no login."), QStringLiteral("password"));
    QCommandLineOption port(QStringLiteral("command-port"), QStringLiteral("Command link port."),
                            QStringLiteral("port"), QStringLiteral("8000"));
    QCommandLineOption count({QStringLiteral("c"), QStringLiteral("count")},
                             QStringLiteral("Displays on consecutive addresses."), QStringLiteral("count"),
                             QStringLiteral("1"));
    QCommandLineOption level(QStringLiteral("level"), QStringLiteral("Layout level of the configuration reply."),
                             QStringLiteral("level"), QStringLiteral("25"));
    QCommandLineOption probePort(QStringLiteral("probe-port"), QStringLiteral("Discovery probe port."),
                                 QStringLiteral("port"), QStringLiteral("8005"));
    QCommandLineOption uploadPort(QStringLiteral("upload-port"), QStringLiteral("Upload link port."),
                                  QStringLiteral("port"), QStringLiteral("8002"));
    QCommandLineOption downloadPort(QStringLiteral("download-port"), QStringLiteral("Download link port."),
                                    QStringLiteral("port"), QStringLiteral("8006"));
    QCommandLineOption media(QStringLiteral("media"),
                             QStringLiteral("Folder whose videos make the play list and are served for download."),
                             QStringLiteral("folder"));
    parser.addOptions({name, address, password, port, count, level, probePort, uploadPort, downloadPort, media});
    parser.process(app);

    // Being static, the list can be used inside the upload lambda without a capture. It picks the
    // files of the media folder and also decides whether an upload is a media item or a play-list
    // file.
    static const QStringList mediaTypes = {"mp4", "mov", "avi", "mkv", "gif", "jpg", "jpeg", "png", "bmp",
                                           "webm", "flv", "wmv", "rmvb"};
    const QString mediaFolder = parser.value(media);
    QStringList mediaList, mediaLibrary;
    if (!mediaFolder.isEmpty()) {
        // Sorted by name, so the order of the play list, and with it the index a client asks for
        // on the download link, follows from the file names.
        for (const QFileInfo& f : QDir(mediaFolder).entryInfoList(QDir::Files, QDir::Name)) {
            // The suffix is the text after the last dot, compared in lower case: "A.MP4" is taken,
            // "notes.txt" is skipped.
            if (!mediaTypes.contains(f.suffix().toLower())) continue;
            mediaList << playListLine(f.fileName(), f.size());
            mediaLibrary << libraryLine(f.fileName(), f.size());
        }
    }

    const QHostAddress first(parser.value(address));
    const quint32 base = first.toIPv4Address();
    // Text that is no number converts to 0, so it gives one display, as do zero and negative
    // counts.
    const int displays = std::max(1, parser.value(count).toInt());
    if (first.isNull() || !first.isLoopback() || ((base & 0xFF) + quint32(displays) - 1) > 254) {
        std::fprintf(stderr, "fake-display: the addresses must lie in 127.0.0.0/8\n");
        return 2;
    }

    // These vectors own everything that runs until the event loop ends. The elements are held by
    // pointer, so growing a vector moves the pointers and not the objects, and the raw pointers
    // captured by the lambdas below stay valid.
    std::vector<std::unique_ptr<fake::FakeDisplay>> running;
    std::vector<std::unique_ptr<FakeProbeServer>> probes;
    std::vector<std::unique_ptr<FakeUploadServer>> uploads;
    std::vector<std::unique_ptr<FakeDownloadServer>> downloads;
    std::vector<std::unique_ptr<QHash<QString, QByteArray>>> received;  // uploaded media by name
    for (int i = 0; i < displays; ++i) {
        fake::FakeDisplay::Options options;
        // With several displays the names get a suffix counted from 1, so a count of 2 gives
        // Orvanta_KE51_0001_1 and Orvanta_KE51_0001_2. A single display keeps the plain name.
        options.name = displays == 1 ? parser.value(name) : parser.value(name) + QStringLiteral("_%1").arg(i + 1);
        options.address = QHostAddress(base + quint32(i));
        options.ports.command = quint16(parser.value(port).toUInt());
        options.password = parser.value(password);
        auto display = std::make_unique<fake::FakeDisplay>(options);
        // The state is filled in before start(), so the first client already sees the wanted level
        // and lists.
        display->state().configLevel = parser.value(level).toInt();
        // With no folder, or none of the listed types in it, the lists the display was built with
        // are left alone.
        if (!mediaList.isEmpty()) {
            display->state().playList = mediaList;
            display->state().library = mediaLibrary;
        }
        // A display whose start fails ends the whole program with code 1. A probe, upload or
        // download port that can't be opened just gives a message, and the display runs on without
        // it.
        if (!display->start()) {
            std::fprintf(stderr, "fake-display: %s on %s: %s\n", qPrintable(options.name),
                         qPrintable(options.address.toString()), qPrintable(display->errorString()));
            return 1;
        }
        std::printf("%s on %s:%u%s\n", qPrintable(options.name), qPrintable(options.address.toString()),
                    unsigned(display->commandPort()), options.password.isEmpty() ? "" : " (login)");
        // The discovery port answers with the display's name.
        FakeProbeServer::Script script;
        script.name = options.name.toUtf8();
        auto probe = std::make_unique<FakeProbeServer>(script);
        if (!probe->listen(options.address, quint16(parser.value(probePort).toUInt())))
            std::fprintf(stderr, "fake-display: no probe port on %s\n", qPrintable(options.address.toString()));
        // Uploaded media joins the play list; an uploaded play-list file replaces it.
        auto upload = std::make_unique<FakeUploadServer>();
        if (!upload->listen(options.address, quint16(parser.value(uploadPort).toUInt())))
            std::fprintf(stderr, "fake-display: no upload port on %s\n", qPrintable(options.address.toString()));
        // Plain pointers for the lambdas, taken now because the owning pointers are moved into the
        // vectors at the end of the loop body. The move leaves the objects where they are.
        fake::FakeDisplay* target = display.get();
        FakeUploadServer* server = upload.get();
        // One store per display, so an item uploaded to one address is not served from another.
        // The upload lambda fills it and the download lambda reads it.
        auto* files = received.emplace_back(std::make_unique<QHash<QString, QByteArray>>()).get();
        // The server is also the context object of the connection, so the lambda is dropped
        // together with it.
        QObject::connect(server, &FakeUploadServer::uploadEnded, server, [target, server, files](int index) {
            const ReceivedUpload& u = server->uploads().at(index);
            // A broken-off upload changes neither the lists nor the stored files.
            if (!u.complete()) return;
            QStringList& list = target->state().playList;
            // The part after the last dot decides. A name without a dot yields the whole name, so
            // an upload called "playlist" is read as a play list.
            if (!mediaTypes.contains(u.name.section('.', -1).toLower())) {
                // The new lines replace the whole play list, with either kind of line end and
                // empty lines dropped. The library and the files received earlier are kept, so the
                // new list can name them.
                list = QString::fromUtf8(u.data).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
            } else {
                // A second upload under the same name replaces the bytes, while the check below
                // keeps the name from being listed twice. Its position, and so its download index,
                // does not change.
                files->insert(u.name, u.data);
                if (std::none_of(list.begin(), list.end(),
                                 [&](const QString& l) { return l.section(',', 0, 0) == u.name; })) {
                    list << playListLine(u.name, u.dataBytes);
                    target->state().library << libraryLine(u.name, u.dataBytes);
                }
            }
            std::printf("received %s (%lld bytes)\n", qPrintable(u.name), static_cast<long long>(u.dataBytes));
            std::fflush(stdout);
        });
        // The download link serves the items of the play list as it stands: uploaded
        // media, or the files of the media folder.
        auto download = std::make_unique<FakeDownloadServer>();
        if (!download->listen(options.address, quint16(parser.value(downloadPort).toUInt())))
            std::fprintf(stderr, "fake-display: no download port on %s\n", qPrintable(options.address.toString()));
        // Runs for every requested index, as no item is set on this server by hand. The play list
        // is read at that moment, so an upload between two requests can change what an index
        // stands for.
        download->setItemSource([target, files, mediaFolder](int index) -> std::optional<QByteArray> {
            const QStringList& list = target->state().playList;
            // An empty result makes the server note an error and send nothing for this index.
            if (index < 0 || index >= list.size()) return std::nullopt;
            const QString fileName = list.at(index).section(',', 0, 0);
            QByteArray data = files->value(fileName);
            // contains() and not the emptiness of the data decides, because an uploaded file of 0
            // bytes also yields an empty array and must still be served. Uploads come before files
            // of the same name in the folder.
            if (!files->contains(fileName)) {
                // Names can come from an uploaded play list, and one with a path separator could
                // lead out of the media folder, so it counts as no item.
                if (mediaFolder.isEmpty() || fileName.contains('/') || fileName.contains('\\')) return std::nullopt;
                QFile f(QDir(mediaFolder).filePath(fileName));
                if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
                data = f.readAll();
            }
            std::printf("sending %s (%lld bytes)\n", qPrintable(fileName), static_cast<long long>(data.size()));
            std::fflush(stdout);
            return FakeDownloadServer::message(fileName.toUtf8(), data);
        });
        downloads.push_back(std::move(download));
        probes.push_back(std::move(probe));
        uploads.push_back(std::move(upload));
        running.push_back(std::move(display));
    }
    // When stdout is a pipe it is usually buffered in blocks, and exec() does not return while the
    // displays run. Without this flush a script waiting for the start lines would not see them.
    std::fflush(stdout);
    return app.exec();
}
