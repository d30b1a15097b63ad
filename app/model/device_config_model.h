#pragma once
#include <QString>
#include <QtGlobal>

// The display's configuration as its 0x0A reply reports it. Fields an older, shorter
// reply does not carry keep these defaults.
struct DeviceConfigModel {
    int runStatus = 0;         // 1 = running
    int light = 0;             // brightness 0..15
    int currentPlayIndex = 0;  // -1 when nothing plays
    int timingState = 0;       // 1 = timed start and stop on
    qint64 sdAvailable = 0;    // free storage in bytes
    QString openTime;          // "HH:mm:ss" or ""
    QString closeTime;
    int angle = 0;             // rotation as the display stores it
    int volume = 0;            // 0..10
    int breath = 0;            // 0 = breathing light on
    int autoPlay = 0;          // 1 = play at power-on
    QString baseVersion;
    QString coreVersion;
    QString coreMinorVersion;
    QString fpgaVersion;
    int serverType = -1;       // cloud server index 0..2
    int playGap = -1;          // play-gap index 0..6
    int multiListFlag = -1;    // 0 or more: named play lists supported
    int rotateSpeed = 0;       // 0..2
    int remote = -1;           // 0 = remote control on
    int playState = -1;        // 3 = playing
    int deviceRole = 0;        // 1 = master display
    int hotspotState = 0;      // 1 = on, 2 = asks before switching
    int g4State = 0;           // 1 = mobile data on

    bool operator==(const DeviceConfigModel&) const = default;
};
