#pragma once
#include <QString>

// Which ffmpeg the transcoder runs.
namespace FfmpegProgram {
// The program chosen in Settings ("ffmpegPath") when one is set, else the `ffmpeg` found on
// PATH, else "" (a run then fails with the message that no ffmpeg program is set).
QString chosen();
}
