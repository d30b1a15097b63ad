#pragma once
#include <QStringList>

// The displays' cloud servers by position (only the position is ever sent): the main
// server first, then two regional ones. The Wi-Fi set-up offers them and the device
// information names the one a display reports, so both say the same name.
namespace CloudServerConfig {

inline const QStringList& hosts() {
    static const QStringList names{QStringLiteral("cloud.orvanta.com"), QStringLiteral("eu.cloud.orvanta.com"),
                                   QStringLiteral("asia.cloud.orvanta.com")};
    return names;
}

}  // namespace CloudServerConfig
