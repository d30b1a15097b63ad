#include "model/play_list_text.h"

#include "common/utils/safe_path.h"

namespace PlayListText {

std::optional<QByteArray> format(const QList<PlayListItem>& items, bool androidLineEnds) {
    const QString lineEnd = androidLineEnds ? QStringLiteral("\n") : QStringLiteral("\r\n");
    QString text;
    for (const PlayListItem& item : items) {
        for (const QString* field : {&item.fileName, &item.size, &item.playTimes, &item.extra}) {
            if (!SafePath::isSafeCsvField(*field)) return std::nullopt;
        }
        text += item.fileName + ',' + item.size + ',' + item.playTimes + ',' + item.extra + lineEnd;
    }
    return text.toUtf8();
}

QStringList splitLines(const QString& text) {
    const qsizetype crlf = text.indexOf(QStringLiteral("\r\n"));
    const QString first = crlf < 0 ? text : text.left(crlf);
    if (first.contains('\n')) return text.split('\n');
    return text.split(QStringLiteral("\r\n"));
}

}  // namespace PlayListText
