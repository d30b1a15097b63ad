#pragma once
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

// Log lines of the device link.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)

// A command code as the log shows it: "0x0b".
inline QString codeText(quint8 code) { return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0')); }
