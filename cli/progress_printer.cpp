/*
 * Shows the progress of a run either as a bar redrawn in place or as sparse plain lines. `show`
 * compares each call with the stage and percent it last told to decide whether anything is
 * written, and `endLine` closes a bar still open.
 */
#include "progress_printer.h"

#include <algorithm>
#include <unistd.h>

namespace {
constexpr int kBarWidth = 24;
}

// The step is a divisor in `show`, so zero or less falls back to 10.
ProgressPrinter::ProgressPrinter(bool terminal, std::FILE* to, int step)
    : _terminal(terminal), _to(to), _step(step > 0 ? step : 10) {}

ProgressPrinter::~ProgressPrinter() { endLine(); }

bool ProgressPrinter::stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressPrinter::show(const QString& stage, int percent) {
    const bool begins = stage != _stage;
    if (begins) {
        endLine();
        _stage = stage;
        _last = -1;
    }
    const int shown = std::clamp(percent, -1, 100);
    if (_terminal) {
        // A new stage is drawn even at -1, which equals the reset `_last`.
        if (!begins && shown == _last) return;
        _last = shown;
        // Rounds down: 50 percent fills 12 of the 24 cells, and 99 fills 23.
        const int filled = shown < 0 ? 0 : shown * kBarWidth / 100;
        const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char(' '));
        const QString figure = shown < 0 ? QStringLiteral("  ") : QString::number(shown) + QLatin1Char('%');
        // Back to the line's start, the bar, and the rest of an older line cleared.
        write(QStringLiteral("\r%1 [%2] %3\x1b[K").arg(stage, bar, figure));
        _open = true;
        return;
    }
    if (begins) {
        _last = shown < 0 ? -1 : shown;
        write(shown < 0 ? stage + QLatin1Char('\n') : QStringLiteral("%1: %2%\n").arg(stage).arg(shown));
        return;
    }
    if (shown < 0) return;
    // A line each time the percent reaches the next step, and at 100.
    const bool nextStep = _last < 0 ? shown >= _step || shown == 100 : shown / _step > _last / _step;
    // With a step of 30, 90 and 100 fall in the same step (3), so 100 needs its own test to be
    // told.
    if (!nextStep && !(shown == 100 && _last < 100)) return;
    _last = shown;
    write(QStringLiteral("%1: %2%\n").arg(stage).arg(shown));
}

void ProgressPrinter::endLine() {
    // Plain lines never set `_open`, so repeated calls and the destructor add no blank line.
    if (!_open) return;
    _open = false;
    write(QStringLiteral("\n"));
}

void ProgressPrinter::write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), _to);
    std::fflush(_to);
}
