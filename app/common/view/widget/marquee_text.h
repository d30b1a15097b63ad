#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>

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
    // Milliseconds on a steady clock; tests set their own before the first show.
    void setClock(std::function<qint64()> nowMs) { _clock = std::move(nowMs); }
    // One step of the marquee; a timer calls it every 50 ms while shown.
    void tick();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    bool overflows() const;
    int cycleWidth() const;

    QString _text;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor _color = Qt::white;
    QTimer _ticker;
    std::function<qint64()> _clock;
    qint64 _phaseStart = 0;
    bool _started = false;
    bool _scrolling = false;
    double _offset = 0;
    int _scrolls = 0;
    static constexpr int kMaxScrolls = 199;
};

namespace TextEx {
inline MarqueeText* scroll(const QString& text, QWidget* parent = nullptr) { return new MarqueeText(text, parent); }
}
