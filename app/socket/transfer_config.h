#pragma once
#include "common/utils/clock.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// Where and how long the file links of one display talk: the links' own small
// record, built from the display's DeviceLinkConfig (DeviceLinkConfig::transferConfig).
// The defaults are the display's own ports and time-outs.
struct TransferConfig {
    QString address;                 // the display's address
    quint16 uploadPort = 8002;       // one file per connection, computer to display
    quint16 downloadPort = 8006;     // play-list files, display to computer
    int connectTimeoutMs = 3000;     // TCP connect of either link
    int uploadStallMs = 30000;       // the display taking no byte of the upload for this long fails it
    // Once the display has taken the last byte (and the computer has ended its half of
    // the link), how long it has to close the link; a display that has read the whole
    // message closes it.
    int uploadCloseWaitMs = 3000;
    // What the display has taken is what left the socket less its send queue, where the
    // system shows that queue; false (or no such system): what left the socket, and the
    // display's close is waited for up to uploadStallMs.
    bool useSendQueue = true;
    int downloadSilenceMs = 1000;    // silence that completes a downloaded message
    int downloadStallMs = 30000;     // no byte at all for this long fails the download
    // Time and timers of the connect, stall and silence time-outs; unset: the system's.
    std::shared_ptr<Clock> clock;
};
