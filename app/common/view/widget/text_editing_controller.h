#pragma once
#include <QObject>
#include <QString>

// The text of one input field, held by a view model; the page's field edits it and
// follows it when the view model sets it.
class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(QString text = QString(), QObject* parent = nullptr)
        : QObject(parent), _text(std::move(text)) {}

    const QString& text() const { return _text; }
    void setText(const QString& text) {
        if (text == _text) return;
        _text = text;
        emit textChanged(_text);
    }
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString& text);

private:
    QString _text;
};
