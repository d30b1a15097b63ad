#pragma once
// Fakes of the tool's seams: a clock the test moves by hand, and serial ports that
// record every byte with the time it was written.
#include "support/fake_media.h"
#include "support/manual_delays.h"
#include "platform/platform_components.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tool_test {

// The tool's timed steps on a clock the test moves by hand (ties run in the order asked).
using ManualScheduler = testing_support::ManualDelays;
using testing_support::FakeMedia;
using testing_support::FakeMediaBackend;

// What the ports of one test saw.
struct SerialLine {
    struct Write {
        qint64 at;
        QString port;
        int handle;
        QByteArray bytes;
    };
    QStringList ports;
    QSet<QString> refused;  // ports that do not open
    // Bytes the next non-blocking writes take (front first); a write not listed takes all.
    std::deque<int> nonBlockingTakes;
    // Bytes the next blocking writes take; -1 reports a failure.
    std::deque<int> blockingTakes;
    std::function<qint64()> clock;

    QList<Write> writes;
    int opens = 0;
    int handlesMade = 0;
    QList<int> openHandles;

    QByteArray bytes() const {
        QByteArray all;
        for (const Write& w : writes) all += w.bytes;
        return all;
    }
    // Every write as "time: hex bytes".
    QStringList timeline() const {
        QStringList out;
        for (const Write& w : writes)
            out << QStringLiteral("%1: %2").arg(w.at).arg(QString::fromLatin1(w.bytes.toHex(' ')));
        return out;
    }
};

class FakeSerialPort : public SerialPortDriver {
public:
    FakeSerialPort(std::shared_ptr<SerialLine> line, int handle) : _line(std::move(line)), _handle(handle) {}
    ~FakeSerialPort() override { close(); }

    QStringList listPorts() override { return _line->ports; }
    bool open(const QString& name) override {
        close();
        if (!_line->ports.contains(name) || _line->refused.contains(name)) {
            _error = QStringLiteral("no such port");
            return false;
        }
        _name = name;
        ++_line->opens;
        _line->openHandles << _handle;
        return true;
    }
    bool isOpen() const override { return !_name.isEmpty(); }
    int write(const QByteArray& bytes) override {
        int take = int(bytes.size());
        if (!_line->nonBlockingTakes.empty()) {
            take = qMin(take, _line->nonBlockingTakes.front());
            _line->nonBlockingTakes.pop_front();
        }
        return record(bytes, take);
    }
    int blockingWrite(const QByteArray& bytes, int) override {
        int take = int(bytes.size());
        if (!_line->blockingTakes.empty()) {
            take = qMin(take, _line->blockingTakes.front());
            _line->blockingTakes.pop_front();
        }
        return record(bytes, take);
    }
    void close() override {
        if (_name.isEmpty()) return;
        _name.clear();
        _line->openHandles.removeAll(_handle);
    }
    QString lastError() const override { return _error; }

private:
    int record(const QByteArray& bytes, int take) {
        if (_name.isEmpty() || take < 0) {
            _error = QStringLiteral("write failed");
            return -1;
        }
        if (take > 0) _line->writes.append({_line->clock ? _line->clock() : 0, _name, _handle, bytes.left(take)});
        return take;
    }

    std::shared_ptr<SerialLine> _line;
    int _handle;
    QString _name;
    QString _error;
};

class FakeSerialPorts : public SerialPortFactory {
public:
    explicit FakeSerialPorts(std::shared_ptr<SerialLine> line) : _line(std::move(line)) {}
    std::unique_ptr<SerialPortDriver> create() override {
        return std::make_unique<FakeSerialPort>(_line, ++_line->handlesMade);
    }

private:
    std::shared_ptr<SerialLine> _line;
};

}  // namespace tool_test
