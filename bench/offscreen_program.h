#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The environment for running the real program inside a benchmark: offscreen, libmpv
// without sound, every file of the run (preferences, data folders) in `dataFolder`,
// and the computer's Wi-Fi as the loopback network. Call it before QApplication.
inline void useOffscreenProgramEnvironment(const QString& dataFolder) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ORVANTA_MPV_AO")) qputenv("ORVANTA_MPV_AO", "null");
    qputenv("ORVANTA_DATA_DIR", dataFolder.toUtf8());
    qputenv("ORVANTA_WIFI_IP", "127.0.0.1");
}
