#pragma once
#include <utility>

// An observable cell of screen state. Writing it redraws nothing by itself: pages
// are redrawn through notifyDataChanged and ListenWidget.
template <class T>
class Rx {
public:
    Rx() = default;
    explicit Rx(T v) : _value(std::move(v)) {}
    const T& value() const { return _value; }
    T& value() { return _value; }
    void setValue(T v) { _value = std::move(v); }
    Rx& operator=(T v) { _value = std::move(v); return *this; }
    operator const T&() const { return _value; }

private:
    T _value{};
};

namespace RxT {
template <class T>
Rx<T> listen(T value) { return Rx<T>(std::move(value)); }
}
namespace BoolExtension {
inline Rx<bool> listen(bool value) { return Rx<bool>(value); }
}
namespace IntExtension {
inline Rx<int> listen(int value) { return Rx<int>(value); }
}
