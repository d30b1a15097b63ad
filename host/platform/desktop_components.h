/*
 * Declares the desktop versions of the platform interfaces, each a thin layer over Qt or over a
 * value kept in memory. The window manager and the file picker are given their widget from outside
 * and must cope with its being deleted first. The others need no set-up, and apart from the
 * brightness they hold no state.
 */
#pragma once
#include "platform/platform_components.h"

#include <QPointer>
#include <QWidget>

class QMainWindow;

// Sizes, centres and shows the main window.
class DesktopWindowManager : public WindowManager {
public:
    explicit DesktopWindowManager(QMainWindow* window);
    void ensureInitialized() override {}
    void setFullScreen(bool on) override;
    void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready) override;
    QWidget* window() const override;
    void setContent(QWidget* root) override;

private:
    // Turns null when the window is deleted, so window() can return null.
    QPointer<QMainWindow> _window;
};

class DesktopFilePicker : public FilePicker {
public:
    explicit DesktopFilePicker(QWidget* parent) : _parent(parent) {}
    void pickFiles(bool allowMultiple, const QString& title, PickFileType type,
                   std::function<void(QList<PickedFile>)> done) override;

private:
    // If this widget is already gone, the dialog opens without a parent.
    QPointer<QWidget> _parent;
};

class DesktopScreenInformation : public ScreenInformation {
public:
    QSize primaryScreenSize() const override;
};

// Only the video view's own controls would use it; desktops keep their own.
class DesktopScreenBrightness : public ScreenBrightness {
public:
    double brightness() const override { return _value; }
    void setBrightness(double value) override { _value = value; }

private:
    // Remembered for the next read; the display itself is not changed, and the value is not
    // limited to a range.
    double _value = 1.0;
};

class DesktopMultiWindow : public MultiWindow {};
class DesktopDeviceLocale : public DeviceLocale {
public:
    QString locale() const override;
};
class DesktopPackageInformation : public PackageInformation {
public:
    QString version() const override;
};
