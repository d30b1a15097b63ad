#pragma once
#include <QStringList>

// The displays' cloud servers by position (only the position is ever sent): the main
// server first, then two regional ones.
namespace CloudServerConfig {

// What the Wi-Fi set-up offers to choose from.
inline const QStringList& choices() {
    static const QStringList hosts{QStringLiteral("cloud.orvanta.com"), QStringLiteral("eu.cloud.orvanta.com"),
                                   QStringLiteral("asia.cloud.orvanta.net")};
    return hosts;
}

// Names for the server a display reports it is connected to.
inline const QStringList& reported() {
    static const QStringList hosts{QStringLiteral("cloud.orvanta.com"), QStringLiteral("eu.cloud.orvanta.com"),
                                   QStringLiteral("asia.cloud.orvanta.com")};
    return hosts;
}

}  // namespace CloudServerConfig
