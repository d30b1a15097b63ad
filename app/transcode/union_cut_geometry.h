#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// Where the tiles of a union wall lie in one source picture. The wall is a canvas
// of square display pictures whose discs overlap like the displays do; the source
// is padded with black to the canvas's proportions and each display gets the
// square of the (padded) source under its own picture. Exact integer arithmetic:
// every length is the rational value truncated towards zero.
struct UnionCutGeometry {
    int side = 0;          // the host's picture side, canvas pixels
    int spacing = 0;       // from one tile's corner to its neighbour's, canvas pixels
    qint64 canvasWidth = 0;
    qint64 canvasHeight = 0;
    // The source after padding, and where the source sits in it.
    qint64 paddedWidth = 0;
    qint64 paddedHeight = 0;
    qint64 padX = 0;
    qint64 padY = 0;
    bool padded = false;   // false: the source already has the canvas's proportions
    qint64 tileSide = 0;   // in (padded) source pixels
    qint64 tileStep = 0;

    // Nothing when a size, the rows or the columns are below 1.
    static std::optional<UnionCutGeometry> compute(int side, int rows, int columns, int sourceWidth,
                                                   int sourceHeight);

    // "pad=w:h:x:y:black"; "" when no pad is needed.
    QString padFilter() const;
    // "crop=T:T:x:y" of the tile at row, column (both from 1), in padded source pixels.
    QString cropFilter(int row, int column) const;
    // The pad (when needed) and the crop of that tile as one filter chain.
    QString tileFilter(int row, int column) const;
};

// The values a cut reports while it works: prepared, padded, then one per finished
// tile below 70 % of the tiles, then done.
namespace UnionCutProgress {
inline constexpr int prepared = 15;
inline constexpr int padded = 30;
inline constexpr int done = 100;
// What is reported once `finished` of `total` tiles are made; nothing for the tiles
// that report nothing (the last ones, which `done` follows).
std::optional<int> afterTile(int finished, int total);
// Every value a whole cut of `total` tiles reports, in order.
QList<int> sequence(int total);
}  // namespace UnionCutProgress
