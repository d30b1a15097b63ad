#pragma once

// Design lengths and font sizes are in units of a 750-wide frame, scaled to the
// window's width.
class ScreenUtil {
public:
    static constexpr double designWidth = 750.0;
    static void setWindowWidth(double width) { _windowWidth = width > 0 ? width : 1200; }
    static double windowWidth() { return _windowWidth; }
    static double scale() { return _windowWidth / designWidth; }
    // A length in design units, in logical pixels.
    static int w(double units) { return int(units * scale() + 0.5); }
    // A font size in design units, in pixels.
    static int sp(double units) { int px = int(units * scale() + 0.5); return px < 1 ? 1 : px; }

private:
    static inline double _windowWidth = 1200;
};

// The status-bar style of mobile targets; nothing to change on the desktop.
namespace StatusBar {
inline void setStatusBarTransparent() {}
}
