#pragma once
#include "model/fail_reason.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

// Log lines of the device link.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)

// A command code as the log shows it: "0x0b".
inline QString codeText(quint8 code) { return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0')); }

// The one log line of a failed request: its code, its reason and what happened.
inline void logRequestFailure(quint8 code, FailReason reason, const QString& what) {
    qCInfo(lcDevice).noquote() << "request" << codeText(code) << "failed (" + toString(reason) + "):" << what;
}
