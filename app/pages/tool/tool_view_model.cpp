/*
 * Prepares one opening of the port control: ports are chosen, the list is refreshed, and only then
 * does the presenter, if set, show it.
 */
#include "pages/tool/tool_view_model.h"

#include "pages/tool/port_control_view_model.h"
#include "platform/platform_registry.h"

std::shared_ptr<PortControlViewModel> ToolViewModel::portControl() {
    SerialPortFactory* ports = serialPorts ? serialPorts : Platform::get<SerialPortFactory>();
    auto control = std::make_shared<PortControlViewModel>(ports);
    control->refreshPlayList();
    if (presenter) presenter(control);
    return control;
}
