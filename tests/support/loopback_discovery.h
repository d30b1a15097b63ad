#pragma once
// A display search that stays on loopback: fake displays answer the probe on
// 127.0.0.N, and SSDP goes to a port where nothing answers.
#include "device/discovery/discovery_config.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>

namespace testing_support {

// A port free on every address in `hosts` (0 when none was found).
inline quint16 freePortOn(const QStringList& hosts) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress(hosts.first()), 0)) continue;
        const quint16 port = first.serverPort();
        bool freeEverywhere = true;
        for (const QString& h : hosts.mid(1)) {
            QTcpServer other;
            if (!other.listen(QHostAddress(h), port)) freeEverywhere = false;
        }
        if (freeEverywhere) return port;
    }
    return 0;
}

// `base` with a short SSDP window nobody answers and a probe of 127.0.0.0/24 on `probePort`.
inline DiscoveryConfig loopbackDiscovery(DiscoveryConfig base, quint16 probePort) {
    base.ssdpGroupAddress = QHostAddress(QHostAddress::LocalHost);
    base.ssdpGroupPort = 9;  // nothing answers SSDP here
    base.ssdpLocalPort = 0;
    base.ssdpWindowMs = 600;
    base.ssdpSendIntervalMs = 150;
    base.probePort = probePort;
    base.probeConnectTimeoutMs = 2000;
    base.probeReplyWaitMs = 800;
    base.wifiIPv4 = [] { return QStringLiteral("127.0.0.1"); };
    return base;
}

}  // namespace testing_support
