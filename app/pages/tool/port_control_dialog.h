#pragma once
#include "common/mvvm/keyed_holder.h"

#include <QWidget>
#include <memory>

class PortControlViewModel;

// The serial-port control dialog: the port, the controls, the item and the gap on
// the left; the video list and the local video on the right. It draws one opening's
// state and holds the local video view across its redraws.
class PortControlDialog : public QWidget {
    Q_OBJECT
public:
    // Design units of the dialog box.
    static constexpr double width = 650;
    static constexpr double height = 560;
    static inline const QString videoKey = QStringLiteral("localVideo");

    explicit PortControlDialog(std::shared_ptr<PortControlViewModel> control, QWidget* parent = nullptr);
    ~PortControlDialog() override;

    // Shows a new dialog over the window for `control`.
    static void show(const std::shared_ptr<PortControlViewModel>& control);

    const std::shared_ptr<PortControlViewModel>& control() const { return _control; }
    KeyedHolder& holder() { return _holder; }

private:
    QWidget* buildHeader();
    QWidget* buildControls();
    QWidget* buildList();
    QWidget* buildVideo();

    std::shared_ptr<PortControlViewModel> _control;
    KeyedHolder _holder;
};
