#pragma once
#include "common/utils/clock.h"
#include "socket/transfer_config.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

// The links a display listens on.
enum class DeviceLinkKind { command, upload, probe, download };

// Every address, port, time-out and gap the device link uses. The defaults are the
// displays' own values; tests and the fake display set their own.
struct DeviceLinkConfig {
    // Ports on the display.
    quint16 commandPort = 8000;
    quint16 uploadPort = 8002;
    quint16 probePort = 8005;
    quint16 downloadPort = 8006;

    int connectTimeoutMs = 3000;
    int replyTimeoutMs = 5000;           // a request without a password
    int passwordReplyTimeoutMs = 10000;  // with a password, the login too
    int requestGapMs = 100;              // from the end of one request to the next frame
    int maxWaitingRequests = 8;          // besides the pending one

    // Silence that ends a reply.
    int receiveGapMs = 200;
    int minReceiveGapMs = 200;
    int receiveGapStepMs = 500;
    int loginReceiveGapMs = 1000;  // after an accepted password login
    int loginMinReceiveGapMs = 500;
    int loginReceiveGapStepMs = 200;
    int maxReceiveGapMs = 3000;
    int settingMaskReceiveGapMs = 3000;  // held while masks are programmed
    int failureGapWidenMs = 100;
    int passwordFailureGapWidenMs = 500;

    int passwordLength = 8;
    // Most bytes one reply may grow to; far above any real reply (the longest are
    // play lists of some KiB). Past it the request fails.
    qint64 maxReplyBytes = 4LL << 20;

    // File links (upload 8002, download 8006; their connect uses connectTimeoutMs).
    int uploadStallMs = 30000;        // the display taking no byte of an upload for this long fails it
    int uploadCloseWaitMs = 3000;     // after the last byte: the display's close of the upload link
    int downloadSilenceMs = 1000;     // silence that completes a downloaded message
    int downloadStallMs = 30000;      // no byte at all for this long fails the download

    // Monotonic time and timers of the request engine (gap, silence, time-outs); unset:
    // the system's. (The file links take theirs from TransferConfig::clock.)
    std::shared_ptr<Clock> steadyClock;
    std::shared_ptr<Clock> steadyClockOrSystem() const;

    // Local date and time the timer frame carries; unset: the computer's clock.
    std::function<QDateTime()> clock;
    QDateTime now() const;

    // Address of a display reached through its own hot spot. Unset: the gateway
    // address of its model (DeviceInfo::getDeviceInfoByWifiName).
    std::function<QString(const QString& name)> hotspotAddress;
    QString hotspotAddressOf(const QString& name) const;

    // A display that listens on other ports than the defaults (a fake on loopback).
    void setPort(const QString& host, DeviceLinkKind link, quint16 port);
    quint16 port(const QString& host, DeviceLinkKind link) const;

    // The file links' parameters for the display at `host`.
    TransferConfig transferConfig(const QString& host) const;

    // The configuration that new connection objects take.
    static DeviceLinkConfig current();
    static void setCurrent(const DeviceLinkConfig& config);
    static void resetCurrent();

private:
    QHash<QString, quint16> _ports;  // "host/link" -> port
};
