#pragma once
#include <QByteArray>

// The raw result of one request on a display's command link.
struct DeviceResponse {
    bool ok = false;   // a complete reply with the request's code arrived
    QByteArray bytes;  // the reply as assembled (shares the receive buffer's data); empty on failure

    static DeviceResponse failure() { return {}; }
};
