#include "transcode/ffmpeg_program.h"

#include "utils/pc_sp_util.h"
#include "utils/sp_util_keys.h"

#include <QStandardPaths>

QString FfmpegProgram::chosen() {
    const QString stored = PcSpUtil::getString(SpKeys::ffmpegPath, QString());
    if (!stored.isEmpty()) return stored;
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}
