/*
 * Declares the connect screen's widget, with one builder for each of its four views and two more
 * for the buttons those views share.
 */
#pragma once
#include "common/mvvm/base_widget.h"
#include "pages/connectDevice/connect_device_view_model.h"

// The connect-device screen.
class ConnectDevicePage : public CommonWidget<ConnectDeviceViewModel> {
public:
    explicit ConnectDevicePage(QWidget* parent = nullptr);

protected:
    QWidget* build() override;

private:
    QWidget* buildMain();
    QWidget* buildNormalMode();
    QWidget* buildNetMode();
    QWidget* buildHelp();
    QWidget* backButton();
    QWidget* connectButton(std::function<void()> onTap, const QString& name);
};
