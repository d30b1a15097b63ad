#pragma once
#include "common/mvvm/base_view_model.h"
#include "pages/tool/tool_model.h"

#include <functional>
#include <memory>

class PortControlViewModel;
class SerialPortFactory;

// The tool page: one button that opens the serial-port control dialog. All state of
// the tool lives in that dialog's own view model, made at every opening.
class ToolViewModel : public CommonViewModel<ToolModel> {
public:
    // Shows the dialog of one opening (set by the page).
    using Presenter = std::function<void(const std::shared_ptr<PortControlViewModel>&)>;
    Presenter presenter;
    // The serial ports of the dialog; unset: the platform's.
    SerialPortFactory* serialPorts = nullptr;

    // Makes the dialog's state, reads the list and shows the dialog; returns at once.
    std::shared_ptr<PortControlViewModel> portControl();
};
