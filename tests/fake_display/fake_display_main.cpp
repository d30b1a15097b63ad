// fake-display: one or several fake displays on loopback addresses, for trying the
// program without hardware.
//   fake-display --name Orvanta_KE51_0001 --address 127.0.0.5 [--password 12345678] [--count 3]

#include "fake_display.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <memory>
#include <vector>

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
    parser.addOptions({name, address, password, port, count, level});
    parser.process(app);

    const QHostAddress first(parser.value(address));
    const quint32 base = first.toIPv4Address();
    const int displays = std::max(1, parser.value(count).toInt());
    if (first.isNull() || !first.isLoopback() || ((base & 0xFF) + quint32(displays) - 1) > 254) {
        std::fprintf(stderr, "fake-display: the addresses must lie in 127.0.0.0/8\n");
        return 2;
    }

    std::vector<std::unique_ptr<fake::FakeDisplay>> running;
    for (int i = 0; i < displays; ++i) {
        fake::FakeDisplay::Options options;
        options.name = displays == 1 ? parser.value(name) : parser.value(name) + QStringLiteral("_%1").arg(i + 1);
        options.address = QHostAddress(base + quint32(i));
        options.ports.command = quint16(parser.value(port).toUInt());
        options.password = parser.value(password);
        auto display = std::make_unique<fake::FakeDisplay>(options);
        display->state().configLevel = parser.value(level).toInt();
        if (!display->start()) {
            std::fprintf(stderr, "fake-display: %s on %s: %s\n", qPrintable(options.name),
                         qPrintable(options.address.toString()), qPrintable(display->errorString()));
            return 1;
        }
        std::printf("%s on %s:%u%s\n", qPrintable(options.name), qPrintable(options.address.toString()),
                    unsigned(display->commandPort()), options.password.isEmpty() ? "" : " (login)");
        running.push_back(std::move(display));
    }
    std::fflush(stdout);
    return app.exec();
}
