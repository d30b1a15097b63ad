/*
 * Provides the one registry shared by the process, created on first use.
 */
#include "common/mvvm/view_model_registry.h"

ViewModelRegistry& ViewModelRegistry::instance() {
    static ViewModelRegistry registry;
    return registry;
}
