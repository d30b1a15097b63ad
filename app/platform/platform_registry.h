#pragma once
#include "platform/platform_components.h"

#include <QStringList>
#include <memory>
#include <typeindex>
#include <unordered_map>

// The registered platform components, looked up by interface type.
class PlatformRegistry {
public:
    static PlatformRegistry& instance();

    template <class I>
    void add(const QString& registrationName, std::shared_ptr<I> component) {
        _components[std::type_index(typeid(I))] = std::static_pointer_cast<void>(component);
        _order << registrationName;
    }
    // A registrar that nothing registers with (the media player libraries).
    void addRegistrarOnly(const QString& registrationName) { _order << registrationName; }

    template <class I>
    I* get() const {
        auto it = _components.find(std::type_index(typeid(I)));
        return it == _components.end() ? nullptr : static_cast<I*>(it->second.get());
    }

    // Registration names in the order they were registered.
    QStringList order() const { return _order; }
    void clear() { _components.clear(); _order.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> _components;
    QStringList _order;
};

namespace Platform {
template <class I>
I* get() { return PlatformRegistry::instance().get<I>(); }
}
