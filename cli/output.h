#pragma once
#include "model/fail_reason.h"

#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <functional>

// Where results and problems go: a plain line each for people, or with --json one
// JSON object per line on stdout for scripts. Problems are told on stderr in both
// forms (and as an object on stdout with --json).
class Output {
public:
    explicit Output(bool json, std::FILE* out = stdout, std::FILE* err = stderr);

    bool json() const { return _json; }
    // One result: `record` with --json, else `line`.
    void result(const QJsonObject& record, const QString& line);
    // A problem: `kind` names it for scripts ("usage", "no-display", "refused", ...);
    // `details` are more fields of its object (the display, the file).
    void problem(const QString& kind, const QString& message, FailReason reason = FailReason::none,
                 const QJsonObject& details = {});
    // A line for people only (stderr), such as a message of the library.
    void note(const QString& text);
    // Called before each line on stderr (a progress bar ends its line there); empty: none.
    void setBeforeStderr(std::function<void()> before) { _beforeErr = std::move(before); }

private:
    void write(std::FILE* to, const QString& line);

    bool _json = false;
    std::FILE* _out;
    std::FILE* _err;
    std::function<void()> _beforeErr;
};
