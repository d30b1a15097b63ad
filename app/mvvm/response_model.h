#pragma once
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
// one, a value (the parsed record, or the failure value such as -1 or "").
template <class T>
struct ResponseModel {
    ResponseType type = ResponseType::fail;
    std::optional<T> data;

    bool isSuccess() const { return type == ResponseType::success; }

    static ResponseModel success(T value) { return {ResponseType::success, std::move(value)}; }
    static ResponseModel fail() { return {ResponseType::fail, std::nullopt}; }
    static ResponseModel fail(T value) { return {ResponseType::fail, std::move(value)}; }
};
