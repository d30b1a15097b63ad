#pragma once
#include "model/fail_reason.h"

#include <QByteArray>

// The raw result of one request on a display's command link.
struct DeviceResponse {
    bool ok = false;   // a complete reply with the request's code arrived
    QByteArray bytes;  // the reply as assembled (shares the receive buffer's data); empty on failure
    FailReason reason = FailReason::none;  // why it failed; none when ok

    static DeviceResponse failure(FailReason why) { return {false, {}, why}; }
};
