#pragma once
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

// The global navigator: a stack of modal dialogs drawn as overlays over the host
// widget (the application root). Each dialog sits on a dimming barrier. The dialog
// on top has the keyboard focus: a new one takes it when it opens; when the top one
// closes, the focus goes back to where it was before it opened, or else to the
// dialog that is on top now. Tab goes round the top dialog's own controls.
//
// Over the host the overlays stack in layers, bottom to top: dialogs, the busy
// overlay, toasts; within a layer the one shown last is on top.
class Navigator : public QObject {
    Q_OBJECT
public:
    enum class Layer { dialog = 1, busy = 2, toast = 3 };

    static Navigator& instance();

    // Puts `overlay` (a child of its host) in `layer` and restacks its host.
    static void setLayer(QWidget* overlay, Layer layer);
    // Raises the overlays of `host` in layer order; other children stay below them.
    static void restack(QWidget* host);

    void setHost(QWidget* host);
    QWidget* host() const { return _host; }

    void showDialog(QWidget* content, bool barrierDismissible, std::function<void(QVariant)> onClosed);
    // Closes the topmost dialog; with canPop and nothing open, does nothing.
    void back(bool canPop = true, bool closeOverlays = false, const QVariant& result = {});
    // Closes the dialog that shows `widget` (or holds it), wherever it is in the
    // stack; false when no open dialog does.
    bool closeDialog(const QWidget* widget, const QVariant& result = {});
    int dialogCount() const { return int(_routes.size()); }
    QWidget* topDialog() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        QPointer<QWidget> barrier;
        std::function<void(QVariant)> onClosed;
        QPointer<QWidget> focusBefore;  // what had the focus when it opened
    };
    void close(size_t index, const QVariant& result);
    void focusTop(QWidget* before);
    void layoutBarriers();

    QPointer<QWidget> _host;
    std::vector<Route> _routes;
};
