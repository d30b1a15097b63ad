/*
 * Defines the preference keys once for all users; changing a string leaves values saved under the
 * old one unread.
 */
#pragma once
#include <QString>

// Preference keys.
namespace SpKeys {
inline const QString language = QStringLiteral("language");
inline const QString resolutionWidth = QStringLiteral("resolutionWidth");
inline const QString resolutionHeight = QStringLiteral("resolutionHeight");
inline const QString ffmpegPath = QStringLiteral("ffmpegPath");
inline const QString wifiName = QStringLiteral("wifiName");
}
