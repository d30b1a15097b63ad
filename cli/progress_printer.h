#pragma once
#include <QString>
#include <cstdio>

// The progress of a long run on stderr: on a terminal one bar a stage, redrawn in
// place; otherwise a plain line when a stage begins and each time its percent
// passes a step.
class ProgressPrinter {
public:
    // `terminal`: whether stderr is one (isatty).
    explicit ProgressPrinter(bool terminal, std::FILE* to = stderr, int step = 10);
    ~ProgressPrinter();
    ProgressPrinter(const ProgressPrinter&) = delete;
    ProgressPrinter& operator=(const ProgressPrinter&) = delete;

    static bool stderrIsTerminal();

    // `stage` at `percent` (-1: it begins, no percent yet).
    void show(const QString& stage, int percent);
    // Ends the bar being drawn, so that the next line starts clean.
    void endLine();

private:
    void write(const QString& text);

    bool _terminal;
    std::FILE* _to;
    int _step;
    QString _stage;
    int _last = -1;       // the last percent told for `_stage`
    bool _open = false;   // a bar is drawn without its line end
};
