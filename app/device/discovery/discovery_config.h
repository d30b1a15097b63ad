#pragma once
#include "common/utils/clock.h"

#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

// Addresses, ports and waits of a display search. The defaults are the ones the
// displays use; tests point everything at loopback.
struct DiscoveryConfig {
    // SSDP: where the M-SEARCH goes and where the replies come back.
    QHostAddress ssdpGroupAddress{QStringLiteral("239.255.255.250")};
    quint16 ssdpGroupPort = 1900;
    QHostAddress ssdpLocalAddress{QHostAddress::AnyIPv4};
    quint16 ssdpLocalPort = 1901;      // 0 = any free port
    QString multicastInterface;        // interface name ("lo"); "" = the system's choice
    int multicastTtl = 1;              // < 0 = the system's default
    int ssdpWindowMs = 5000;           // replies are collected this long, then the scan starts
    int ssdpSendIntervalMs = 1000;     // the request goes out at 1, 2 and 3 intervals; progress ticks too
    // Bounds on what one search keeps of the replies; the rest is dropped with one log line.
    // The scan adds at most one display per host of the /24 on top.
    int ssdpMaxDisplays = 1024;        // distinct display names
    // Larger than any datagram that fits one Ethernet or Wi-Fi frame (1472 bytes of UDP
    // payload); a display's answer is a few hundred bytes.
    int ssdpMaxDatagramBytes = 2048;

    // Subnet scan.
    quint16 probePort = 8005;
    int probeConnectTimeoutMs = 8000;
    int probeReplyWaitMs = 2000;
    // Probe connections open at once; 0 = all hosts at once unless the file limit forbids it.
    int maxOpenProbes = 0;

    // Time and timers of the window, the sends, the probe connects and reply waits;
    // unset: the system's.
    std::shared_ptr<Clock> clock;

    // The computer's Wi-Fi IPv4 address ("" when it has none); the scanned /24 follows from it.
    std::function<QString()> wifiIPv4 = platformWifiIPv4;

    static QString platformWifiIPv4();
};
