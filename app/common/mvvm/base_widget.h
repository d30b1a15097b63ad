#pragma once
#include "common/mvvm/page_widget.h"
#include "common/mvvm/view_model_registry.h"

#include <memory>

// A page over its view model VM. The view model is created on first use and kept
// for the page's life; when the page's state starts it replaces the registered
// view model of type VM.
template <class VM>
class BaseWidget : public PageWidget {
public:
    explicit BaseWidget(QWidget* parent = nullptr) : PageWidget(std::type_index(typeid(VM)), parent) {}
    ~BaseWidget() override { dispose(); }

    VM& viewModel() { return *viewModelPtr(); }
    const std::shared_ptr<VM>& viewModelPtr() {
        if (!_viewModel) _viewModel = createViewModel();
        return _viewModel;
    }

protected:
    virtual std::shared_ptr<VM> createViewModel() { return std::make_shared<VM>(); }

    void registerViewModel() override {
        auto& registry = ViewModelRegistry::instance();
        const std::type_index type(typeid(VM));
        if (registry.contains(type)) registry.remove(type);
        registry.put(type, std::static_pointer_cast<void>(viewModelPtr()));
    }
    void destroyViewModel() override {
        if (_viewModel) _viewModel->destroy();
    }

private:
    std::shared_ptr<VM> _viewModel;
};

template <class VM>
using CommonWidget = BaseWidget<VM>;
