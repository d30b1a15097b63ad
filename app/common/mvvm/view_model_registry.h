#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

// View models registered by their type. A page registers its own when its state
// starts; the entry stays after the page is gone, until the next page of the same
// class registers its own.
class ViewModelRegistry {
public:
    static ViewModelRegistry& instance();

    void put(std::type_index type, std::shared_ptr<void> viewModel) { _entries[type] = std::move(viewModel); }
    void remove(std::type_index type) { _entries.erase(type); }
    bool contains(std::type_index type) const { return _entries.count(type) > 0; }
    std::shared_ptr<void> get(std::type_index type) const {
        auto it = _entries.find(type);
        return it == _entries.end() ? nullptr : it->second;
    }
    void clear() { _entries.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> _entries;
};

// The view model registered under type T, or null.
template <class T>
std::shared_ptr<T> findViewModel() {
    return std::static_pointer_cast<T>(ViewModelRegistry::instance().get(std::type_index(typeid(T))));
}
