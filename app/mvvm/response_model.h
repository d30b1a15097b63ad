#pragma once
#include "model/fail_reason.h"

#include <QString>
#include <optional>
#include <utility>

// Outcome of a device operation as screens see it.
enum class ResponseType { success, fail };

inline QString toString(ResponseType type) {
    return type == ResponseType::success ? QStringLiteral("ResponseType.success")
                                         : QStringLiteral("ResponseType.fail");
}

// The one answer of a device operation: its outcome and, where the operation names
// one, a value (the parsed record, or the failure value such as -1 or ""); a failure
// also says why.
template <class T>
struct ResponseModel {
    ResponseType type = ResponseType::fail;
    std::optional<T> data;
    FailReason reason = FailReason::none;  // none on success

    bool isSuccess() const { return type == ResponseType::success; }

    static ResponseModel success(T value) { return {ResponseType::success, std::move(value)}; }
    static ResponseModel fail(FailReason why = FailReason::none) { return {ResponseType::fail, std::nullopt, why}; }
    static ResponseModel fail(T value, FailReason why = FailReason::none) {
        return {ResponseType::fail, std::move(value), why};
    }
};
