#pragma once
// Finds texts on screen that do not fit their space or that the installed fonts
// cannot draw: every shown label, push button and menu entry below a widget.
#include "common/view/widget/marquee_text.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>

namespace testing_support {

// Characters of `text` that no font found can draw in `font` (fallbacks included).
inline QString missingGlyphs(const QString& text, const QFont& font) {
    auto drawable = [&font](const QString& piece) {
        QTextLayout layout(piece, font);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 glyph : run.glyphIndexes())
                if (glyph == 0) return false;
        }
        return true;
    };
    if (drawable(text)) return QString();
    QString missing;
    for (const QChar c : text)
        if (!c.isSpace() && !missing.contains(c) && !drawable(QString(c))) missing += c;
    return missing.isEmpty() ? text : missing;  // a cluster that only fails as a whole
}

// Widest line of `text` laid out in `font` wrapping at words within `width` (0: no
// wrapping), and the height all its lines take.
inline QSizeF laidOut(const QString& text, const QFont& font, int width) {
    QTextLayout layout(QString(text).replace('\n', QChar::LineSeparator), font);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0, height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width > 0 ? width : 1e6);
        widest = qMax(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    return {widest, height};
}

// The ancestor up to `top` that cuts part of `w` off, or none: a scroll area's
// viewport cuts nothing off along the direction it scrolls.
inline QWidget* cutBy(QWidget* w, QWidget* top) {
    QRect r = w->rect();
    QWidget* child = w;
    for (QWidget* p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        r.translate(child->pos());
        const QRect clip = p->rect();
        auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
        if (area && area->viewport() == p) {
            // Scrolled into view when needed: what is beyond the viewport counts as
            // inside it along the direction the area scrolls.
            if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                r.setLeft(qMax(r.left(), clip.left()));
                r.setRight(qMin(r.right(), clip.right()));
            }
            if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                r.setTop(qMax(r.top(), clip.top()));
                r.setBottom(qMin(r.bottom(), clip.bottom()));
            }
        }
        if (!r.isEmpty() && !clip.contains(r)) return p;
        if (p == top) break;
    }
    return nullptr;
}

struct TextProblem {
    QString where;  // object name path
    QString text;
    QString what;
};

inline QString nameOf(QWidget* w, QWidget* top) {
    QStringList names;
    for (QWidget* p = w; p && p != top; p = p->parentWidget())
        if (!p->objectName().isEmpty()) names.prepend(p->objectName());
    return names.join('/');
}

// Every shown text below `top` that is cut (wider or taller than the space it is
// given, or partly outside its parents) or has characters no font can draw. Marquees
// may be wider than their space (they scroll); their glyphs are still checked.
inline QList<TextProblem> textProblems(QWidget* top) {
    QList<TextProblem> problems;
    auto add = [&](QWidget* w, const QString& text, const QString& what) {
        problems.append({nameOf(w, top), text, what});
    };
    auto checkGlyphs = [&](QWidget* w, const QString& text, const QFont& font) {
        const QString missing = missingGlyphs(text, font);
        if (!missing.isEmpty()) add(w, text, "no glyph for " + missing);
    };
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->window() != top->window()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText) continue;
            checkGlyphs(label, text, label->font());
            const QRect space = label->contentsRect();
            const QSizeF need = laidOut(text, label->font(), label->wordWrap() ? space.width() : 0);
            if (need.width() > space.width() + 0.5)
                add(label, text, QStringLiteral("%1 px wide in %2 px").arg(need.width()).arg(space.width()));
            else if (need.height() > space.height() + 0.5)
                add(label, text, QStringLiteral("%1 px high in %2 px").arg(need.height()).arg(space.height()));
            else if (QWidget* by = cutBy(label, top))
                add(label, text, "partly hidden by " + (by->objectName().isEmpty() ? by->metaObject()->className() : by->objectName()));
        } else if (auto* marquee = qobject_cast<MarqueeText*>(w)) {
            if (!marquee->text().isEmpty()) checkGlyphs(marquee, marquee->text(), marquee->font());
            if (marquee->height() < QFontMetrics(marquee->font()).height())
                add(marquee, marquee->text(), "a marquee lower than its font");
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            checkGlyphs(button, button->text(), button->font());
            // Pill buttons keep half their height free at the round ends.
            const int space = button->width() - button->height() / 2;
            const qreal need = laidOut(button->text(), button->font(), 0).width();
            if (need > space) add(button, button->text(), QStringLiteral("%1 px wide in %2 px").arg(need).arg(space));
        }
    }
    // Menus are windows of their own, shown only when opened: their entries are
    // checked for glyphs.
    for (QMenu* menu : top->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) checkGlyphs(menu, action->text(), menu->font());
    }
    return problems;
}

// Shown texts below `top` that lie over one another (where a dialog is open, only the
// texts in the topmost dialog count: the rest is under its barrier).
inline QList<TextProblem> overlappingTexts(QWidget* top, QWidget* layer = nullptr) {
    QWidget* base = layer ? layer : top;
    QList<QPair<QWidget*, QRect>> texts;
    for (QWidget* w : base->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->window() != top->window() || w->width() <= 0 || w->height() <= 0) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        else if (auto* m = qobject_cast<MarqueeText*>(w)) text = m->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (text.isEmpty()) continue;
        texts.append({w, QRect(w->mapTo(top, QPoint(0, 0)), w->size())});
    }
    QList<TextProblem> problems;
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            QWidget* a = texts[i].first;
            QWidget* b = texts[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            if (cutBy(a, top) || cutBy(b, top)) continue;  // scrolled away, told elsewhere
            if (texts[i].second.intersects(texts[j].second))
                problems.append({nameOf(a, top), QString(), "overlaps " + nameOf(b, top)});
        }
    }
    return problems;
}

inline QString describe(const QList<TextProblem>& problems) {
    QStringList lines;
    for (const TextProblem& p : problems) lines << QStringLiteral("  %1 \"%2\": %3").arg(p.where, p.text, p.what);
    return lines.join('\n');
}

}  // namespace testing_support
