/*
 * Writes results to one stream and messages for people to another, each line flushed at once so
 * the two keep their order on a shared terminal. With JSON on, notes stay off the result stream,
 * so a script can parse it line by line.
 */
#include "output.h"

#include <QJsonDocument>

Output::Output(bool json, std::FILE* out, std::FILE* err) : _json(json), _out(out), _err(err) {}

void Output::write(std::FILE* to, const QString& line) {
    // Lets a half-drawn progress bar end its line before the text starts.
    if (to == _err && _beforeErr) _beforeErr();
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fputc('\n', to);
    std::fflush(to);
}

void Output::result(const QJsonObject& record, const QString& line) {
    if (_json) write(_out, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    else write(_out, line);
}

void Output::problem(const QString& kind, const QString& message, FailReason reason, const QJsonObject& details) {
    write(_err, QStringLiteral("orvanta-cli: ") + message);
    if (!_json) return;
    QJsonObject record{{"ok", false}, {"error", kind}, {"message", message}};
    if (reason != FailReason::none) record.insert("reason", toString(reason));
    // Inserted last: a detail named like a field above, such as "message", replaces it.
    for (auto it = details.begin(); it != details.end(); ++it) record.insert(it.key(), it.value());
    write(_out, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

void Output::note(const QString& text) { write(_err, text); }
