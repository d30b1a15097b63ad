#include "transcode/union_cut_geometry.h"

std::optional<UnionCutGeometry> UnionCutGeometry::compute(int side, int rows, int columns, int sourceWidth,
                                                          int sourceHeight) {
    if (side < 1 || rows < 1 || columns < 1 || sourceWidth < 1 || sourceHeight < 1) return std::nullopt;
    UnionCutGeometry g;
    g.side = side;
    // Neighbouring discs of diameter S overlap so that their centres are S / 2 x 1.414 apart.
    g.spacing = int(side / 2.0 * 1.414 + 1);
    g.canvasWidth = side + qint64(columns - 1) * g.spacing;
    g.canvasHeight = side + qint64(rows - 1) * g.spacing;

    const qint64 w = sourceWidth;
    const qint64 h = sourceHeight;
    const qint64 W = g.canvasWidth;
    const qint64 H = g.canvasHeight;
    // The source fills the canvas along one side and is padded black along the other:
    // a source wider than the canvas (W / w < H / h) gets rows above and below, a
    // taller one columns left and right. Canvas pixels per source pixel: den / num.
    const bool taller = W * h > H * w;
    const qint64 num = taller ? h : w;
    const qint64 den = taller ? H : W;
    g.padded = W * h != H * w;
    g.paddedWidth = W * num / den;
    g.paddedHeight = H * num / den;
    g.padX = (W * num - w * den) / (2 * den);
    g.padY = (H * num - h * den) / (2 * den);
    g.tileSide = side * num / den;
    g.tileStep = g.spacing * num / den;
    return g;
}

QString UnionCutGeometry::padFilter() const {
    if (!padded) return QString();
    return QStringLiteral("pad=%1:%2:%3:%4:black").arg(paddedWidth).arg(paddedHeight).arg(padX).arg(padY);
}

QString UnionCutGeometry::cropFilter(int row, int column) const {
    return QStringLiteral("crop=%1:%1:%2:%3").arg(tileSide).arg(tileStep * (column - 1)).arg(tileStep * (row - 1));
}

QString UnionCutGeometry::tileFilter(int row, int column) const {
    const QString crop = cropFilter(row, column);
    return padded ? padFilter() + QLatin1Char(',') + crop : crop;
}

namespace UnionCutProgress {

std::optional<int> afterTile(int finished, int total) {
    if (total < 1 || finished < 1 || finished > total) return std::nullopt;
    const int share = (finished * 100 + total - 1) / total;  // rounded up
    if (share >= 70) return std::nullopt;
    return share + padded;
}

QList<int> sequence(int total) {
    QList<int> values{prepared, padded};
    for (int finished = 1; finished <= total; ++finished) {
        if (const std::optional<int> p = afterTile(finished, total)) values.append(*p);
    }
    values.append(done);
    return values;
}

}  // namespace UnionCutProgress
