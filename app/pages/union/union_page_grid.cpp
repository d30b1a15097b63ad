#include "pages/union/union_page_grid.h"

#include "common/translation/string_extension.h"
#include "common/view/theme/theme.h"
#include "common/view/widget/icons.h"
#include "utils/screen_util.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {
constexpr double kFlag = 14;  // design units
constexpr double kGear = 18;
constexpr double kGap = 3;
constexpr int kNameLines = 2;
constexpr double kNameWidth = 0.74;  // of the diameter

// `text` broken anywhere into lines of at most `width`, at most `maxLines` of them,
// the last one elided when text is left over.
QStringList wrapped(const QString& text, const QFontMetricsF& fm, double width, int maxLines) {
    QStringList lines;
    QString line;
    for (int i = 0; i < text.size(); ++i) {
        const QString next = line + text.at(i);
        // An empty line takes its character even when that alone is too wide; otherwise empty
        // lines would be stored.
        if (!line.isEmpty() && fm.horizontalAdvance(next) > width) {
            // With maxLines 2 and room for four equal characters, a text of ten gives a first line
            // of four; at the ninth, one line is stored, so the remaining six are elided together
            // as the second.
            if (lines.size() == maxLines - 1) {
                lines << fm.elidedText(line + text.mid(i), Qt::ElideRight, width);
                return lines;
            }
            lines << line;
            line = text.at(i);
        } else {
            line = next;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}
}  // namespace

UnionPageGrid::UnionPageGrid(UnionDataModel layout, QString hostName, OnTap onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName("unionPageGrid");
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    // Each circle is two buttons for a screen reader: the display (its play list) and its gear.
    AccessibleTraits traits;
    traits.role = QAccessible::Grouping;
    traits.nameKey = QStringLiteral("unionScreen");
    traits.partCount = [this] { return int(_drawOrder.size()) * 2; };
    traits.part = [this](int index) {
        const UnionCell cell = _drawOrder.at(index / 2);
        const bool gear = index % 2 == 1;
        QString name = cell.device.wifiName;
        if (isHost(cell)) name += QStringLiteral(" (%1)").arg(StringExtension::tr(QStringLiteral("materDevice")));
        const QString what = StringExtension::tr(gear ? QStringLiteral("paramsConfig") : QStringLiteral("playList"));
        const QRectF at = gear ? gearRect(cell) : gridGeometry().circle(cell.position);
        return AccessibleTraits::Part{QStringLiteral("%1: %2").arg(name, what), QAccessible::Button, at.toAlignedRect(),
                                      [this, cell, gear] {
                                          if (_onTap) _onTap(Hit{cell, gear});
                                      }};
    };
    Accessible::describe(this, traits);
    setUnionLayout(std::move(layout), std::move(hostName));
}

void UnionPageGrid::setUnionLayout(UnionDataModel layout, QString hostName) {
    _layout = std::move(layout);
    _hostName = std::move(hostName);
    _pressed.reset();
    _drawOrder.clear();
    for (const bool front : {false, true}) {
        for (const UnionCell& cell : _layout.cells)
            if (_layout.isTop(cell.position) == front) _drawOrder.append(cell);
    }
    setFixedSize(sizeHint());
    update();
}

UnionGridGeometry UnionPageGrid::gridGeometry() const { return UnionGridGeometry::page(ScreenUtil::scale()); }

QSize UnionPageGrid::sizeHint() const {
    // A cell beyond the rows and columns is still drawn whole.
    int rows = _layout.rows;
    int columns = _layout.columns;
    for (const UnionCell& cell : _layout.cells) {
        // Positions count from 1: a cell in row 4 of a three-row layout makes the canvas four rows
        // high.
        rows = std::max(rows, cell.position.row);
        columns = std::max(columns, cell.position.column);
    }
    return gridGeometry().canvas(rows, columns).toSize();
}

// Stacks flag, name and gear and centres the stack in the circle. If w() leaves the sizes as they
// are, a host with one name line of 16 needs 17 + 16 + 3 + 18 = 54, so the flag starts 27 above
// the centre. Other cells leave out the 17 and keep a null flag rectangle, which paintEvent()
// skips.
UnionPageGrid::Column UnionPageGrid::columnOf(const UnionCell& cell) const {
    const QRectF box = gridGeometry().circle(cell.position);
    const QFontMetricsF fm(Theme::font(Theme::Text::unionCell));
    Column c;
    const double nameWidth = box.width() * kNameWidth;
    c.nameLines = wrapped(cell.device.wifiName, fm, nameWidth, kNameLines);
    const double flag = isHost(cell) ? ScreenUtil::w(kFlag) + ScreenUtil::w(kGap) : 0;
    // An empty name still takes the height of one line.
    const double name = fm.lineSpacing() * std::max<qsizetype>(1, c.nameLines.size());
    const double gear = ScreenUtil::w(kGear);
    double y = box.center().y() - (flag + name + ScreenUtil::w(kGap) + gear) / 2;
    const double cx = box.center().x();
    if (flag > 0) c.flag = QRectF(cx - ScreenUtil::w(kFlag) / 2.0, y, ScreenUtil::w(kFlag), ScreenUtil::w(kFlag));
    y += flag;
    c.name = QRectF(cx - nameWidth / 2, y, nameWidth, name);
    y += name + ScreenUtil::w(kGap);
    c.gear = QRectF(cx - gear / 2, y, gear, gear);
    return c;
}

QRectF UnionPageGrid::gearRect(const UnionCell& cell) const { return columnOf(cell).gear; }

std::optional<UnionPageGrid::Hit> UnionPageGrid::hitAt(const QPointF& point) const {
    const UnionGridGeometry g = gridGeometry();
    // The last circle drawn lies on top.
    for (auto it = _drawOrder.crbegin(); it != _drawOrder.crend(); ++it) {
        if (!g.contains(it->position, point)) continue;
        // A little room around the gear makes it easy to hit.
        const double slack = ScreenUtil::w(3);
        // The search ends at the topmost circle under the point, so a gear covered by that circle
        // cannot be hit, and the slack never reaches outside the circle.
        return Hit{*it, gearRect(*it).adjusted(-slack, -slack, slack, slack).contains(point)};
    }
    return std::nullopt;
}

void UnionPageGrid::paintEvent(QPaintEvent* event) {
    const UnionGridGeometry g = gridGeometry();
    const QRectF exposed = event->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(Theme::font(Theme::Text::unionCell));
    const QPixmap backGear = Icons::gear(ScreenUtil::w(kGear), Theme::Text::unionCell.color);
    const QPixmap frontGear = Icons::gear(ScreenUtil::w(kGear), Theme::Color::unionFrontText);
    const QPixmap flag = Icons::flag(ScreenUtil::w(kFlag), Theme::Color::danger);
    for (const UnionCell& cell : _drawOrder) {
        const QRectF box = g.circle(cell.position);
        if (!box.intersects(exposed)) continue;
        const bool front = _layout.isTop(cell.position);
        p.setPen(Qt::NoPen);
        p.setBrush(front ? Theme::Color::unionFront : Theme::Color::unionBack);
        p.drawEllipse(box);
        const Column c = columnOf(cell);
        if (!c.flag.isNull()) p.drawPixmap(c.flag.topLeft(), flag);
        p.setPen(front ? Theme::Color::unionFrontText : Theme::Text::unionCell.color);
        // Underscores hang below the last line: they may reach past its box.
        p.drawText(c.name, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, c.nameLines.join(QLatin1Char('\n')));
        p.drawPixmap(c.gear.topLeft(), front ? frontGear : backGear);
    }
}

void UnionPageGrid::mousePressEvent(QMouseEvent* event) {
    // A new press drops the old one, so a second button pressed during a click cancels the tap.
    _pressed.reset();
    if (event->button() != Qt::LeftButton) return;
    if (const std::optional<Hit> hit = hitAt(event->position())) _pressed = hit->cell.position;
}

void UnionPageGrid::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<UnionPosition> pressed = _pressed;
    _pressed.reset();
    if (event->button() != Qt::LeftButton || !pressed) return;
    // The gear flag comes from the release point: pressing the gear and letting go beside it on
    // the same circle counts as a tap on the circle.
    const std::optional<Hit> hit = hitAt(event->position());
    // A tap is a press and a release on the same circle.
    if (hit && hit->cell.position == *pressed && _onTap) _onTap(*hit);
}
