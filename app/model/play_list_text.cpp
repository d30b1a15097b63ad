/*
 * Writes play-list rows as text and cuts such text into lines by the line end it shows.
 */
#include "model/play_list_text.h"

#include "common/utils/safe_path.h"

namespace PlayListText {

std::optional<QByteArray> format(const QList<PlayListItem>& items, bool androidLineEnds) {
    const QString lineEnd = androidLineEnds ? QStringLiteral("\n") : QStringLiteral("\r\n");
    QString text;
    for (const PlayListItem& item : items) {
        for (const QString* field : {&item.fileName, &item.size, &item.playTimes, &item.extra}) {
            // One unfit field rejects the whole list, so a partial text is never returned.
            if (!SafePath::isSafeCsvField(*field)) return std::nullopt;
        }
        text += item.fileName + ',' + item.size + ',' + item.playTimes + ',' + item.extra + lineEnd;
    }
    return text.toUtf8();
}

QString lineEnd(const QString& text) {
    const qsizetype crlf = text.indexOf(QStringLiteral("\r\n"));
    // In "a\nb\r\nc" the first "\r\n" is at 3 with a "\n" before it, so the result is "\n".
    if (crlf < 0 || text.left(crlf).contains('\n')) return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

QStringList splitLines(const QString& text) { return text.split(lineEnd(text)); }

}  // namespace PlayListText
