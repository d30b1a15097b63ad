#pragma once
#include "device/discovery/discovery_config.h"
#include "device/discovery/ssdp_reply_collector.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QUdpSocket;

// One SSDP exchange: the request goes out three times, one send interval apart, from
// the local SSDP port; the datagrams that come back within the window are collected as
// text (each byte one Latin-1 character), one per display and within the bounds of the
// config (SsdpReplyCollector). The callback comes once, at the end of the window, also
// when the socket could not be opened (then with no replies).
class SsdpSearch : public QObject {
public:
    using RepliesCallback = std::function<void(const QStringList& replies)>;

    explicit SsdpSearch(DiscoveryConfig config, QObject* parent = nullptr);
    ~SsdpSearch() override;

    // Self-owning exchange; the object deletes itself after the callback.
    static void udpBroadCast(const QByteArray& payload, RepliesCallback callback,
                             const DiscoveryConfig& config = {});

    void start(const QByteArray& payload, RepliesCallback callback);
    // Ends the window now: the socket closes and the callback runs with what came so far.
    void finishNow();

    bool isRunning() const { return _running; }
    // False when the local port could not be bound or the interface could not be used.
    bool socketOpened() const { return _socketOpened; }

private:
    bool openSocket();
    void readDatagrams();
    void sendTick();
    void armSend();
    void closeSocket();

    DiscoveryConfig _config;
    QByteArray _payload;
    RepliesCallback _callback;
    SsdpReplyCollector _collector{0, 0};
    QByteArray _datagram;  // read buffer, one byte over the largest datagram kept
    QUdpSocket* _socket = nullptr;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _window;
    std::unique_ptr<ClockTimer> _sendTimer;
    qint64 _startMs = 0;
    int _ticks = 0;
    bool _running = false;
    bool _socketOpened = false;
};
