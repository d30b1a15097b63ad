#pragma once
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// One line of text that, when wider than its space, scrolls left as a marquee:
// text, five spaces, text again; first after 2 s, then after a 1 s pause each time,
// at 50 px/s, for at most 199 scrolls. A text that fits stands still.
class MarqueeText : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeText(const QString& text = QString(), QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    void setAlignment(Qt::Alignment a) { _alignment = a; update(); }
    void setColor(const QColor& c) { _color = c; update(); }
    bool isScrolling() const { return _scrolling; }
    double offset() const { return _offset; }
    int scrollCount() const { return _scrolls; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void tick();
    bool overflows() const;
    int cycleWidth() const;

    QString _text;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor _color = Qt::white;
    QTimer _ticker;
    QElapsedTimer _phaseClock;
    bool _started = false;
    bool _scrolling = false;
    double _offset = 0;
    int _scrolls = 0;
    static constexpr int kMaxScrolls = 199;
};

namespace TextEx {
inline MarqueeText* scroll(const QString& text, QWidget* parent = nullptr) { return new MarqueeText(text, parent); }
}
