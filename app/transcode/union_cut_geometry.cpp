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
    // W / w - H / h has the sign of W h - H w.
    const qint64 Wh = W * h;
    const qint64 Hw = H * w;
    g.paddedWidth = w;
    g.paddedHeight = h;
    if (Wh > Hw) {
        // Taller than the canvas: black left and right; H / h canvas pixels per source pixel.
        g.padded = true;
        g.paddedWidth = Wh / H;
        g.padX = (Wh - w * H) / (2 * H);
        g.tileSide = side * h / H;
        g.tileStep = g.spacing * h / H;
        return g;
    }
    if (Wh < Hw) {
        // Wider than the canvas: black above and below.
        g.padded = true;
        g.paddedHeight = Hw / W;
        g.padY = (Hw - h * W) / (2 * W);
    }
    // W / w canvas pixels per source pixel.
    g.tileSide = side * w / W;
    g.tileStep = g.spacing * w / W;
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
