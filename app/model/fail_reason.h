#pragma once
#include <QString>

// Why a device operation failed, named where the failure happens.
enum class FailReason {
    none,          // no failure, or one without a name
    timeout,       // no reply in time
    queueFull,     // too many requests were waiting already
    noLink,        // no link to the display, or it ended before the answer
    writeFailed,   // the frame could not be written on the link
    replyTooLong,  // the reply grew past its bound
    badArgument,   // the argument does not fit the frame
    refused,       // the display refused the password
    unreadable,    // a reply came that could not be read
    cancelled,     // the request was dropped: the link was released or the password prompt cancelled
    fileError,     // a local file could not be read or written
};

inline QString toString(FailReason reason) {
    switch (reason) {
    case FailReason::none: return QStringLiteral("none");
    case FailReason::timeout: return QStringLiteral("timeout");
    case FailReason::queueFull: return QStringLiteral("queueFull");
    case FailReason::noLink: return QStringLiteral("noLink");
    case FailReason::writeFailed: return QStringLiteral("writeFailed");
    case FailReason::replyTooLong: return QStringLiteral("replyTooLong");
    case FailReason::badArgument: return QStringLiteral("badArgument");
    case FailReason::refused: return QStringLiteral("refused");
    case FailReason::unreadable: return QStringLiteral("unreadable");
    case FailReason::cancelled: return QStringLiteral("cancelled");
    case FailReason::fileError: return QStringLiteral("fileError");
    }
    return QStringLiteral("none");
}
