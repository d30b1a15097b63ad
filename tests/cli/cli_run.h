#pragma once
// orvanta-cli started as a child process in a throw-away home, with the search on
// loopback, while the test's event loop serves the fake displays.
#include "support/event_loop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace cli_test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const { return out.split('\n', Qt::SkipEmptyParts); }
    // Each line of stdout as a JSON object; a line that is not one fails the test.
    QList<QJsonObject> objects() const {
        QList<QJsonObject> list;
        for (const QString& line : outLines()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
            EXPECT_TRUE(document.isObject()) << "not one JSON object: " << line.toStdString();
            list << document.object();
        }
        return list;
    }
    std::string describe() const { return ("exit " + QString::number(exitCode) + "\nout: " + out + "\nerr: " + err).toStdString(); }
};

// A home of its own: the program's preferences, data folders and known displays live
// there; the keyring is the session's.
class CliHome {
public:
    CliHome() { QDir().mkpath(dataFolder() + "/NetDevice"); }

    QString path() const { return _home.path(); }
    QString dataFolder() const { return _home.path() + "/.local/share/Orvanta/Orvanta"; }
    QString knownDisplaysFile() const { return dataFolder() + "/NetDevice/NetDeviceList.txt"; }

    void knowDisplay(const QString& name, const QString& address) {
        QFile file(knownDisplaysFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write((name + ',' + address + '\n').toUtf8());
    }
    QString knownDisplays() const {
        QFile file(knownDisplaysFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void setLanguage(const QString& language) {
        QSettings settings(_home.path() + "/.config/Orvanta/Orvanta.ini", QSettings::IniFormat);
        settings.setValue("language", language);
    }
    // Whether any file below the home holds `text`.
    bool anyFileHolds(const QByteArray& text) const {
        QDirIterator it(_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) return true;
        }
        return false;
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", path());
        env.insert("XDG_DATA_HOME", path() + "/.local/share");
        env.insert("XDG_CONFIG_HOME", path() + "/.config");
        env.remove("ORVANTA_DATA_DIR");
        env.insert("ORVANTA_WIFI_IP", "127.0.0.1");
        // No window system at all, and one that cannot start: the program needs none.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Runs the program to its end, `input` on its stdin.
    CliResult run(const QStringList& arguments, const QByteArray& input = {}) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(ORVANTA_CLI), arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        if (!input.isEmpty()) process.write(input);
        process.closeWriteChannel();
        const bool ended = testing_support::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
        EXPECT_TRUE(ended) << arguments.join(' ').toStdString();
        if (!ended) process.kill();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QTemporaryDir _home;
};

// A display name no other test's keyring entry has.
inline QString uniqueName() {
    return QStringLiteral("Orvanta_KE51_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

}  // namespace cli_test
