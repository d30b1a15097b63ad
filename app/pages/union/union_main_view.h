#pragma once
#include <memory>

class QWidget;
class UnionViewModel;

// The open layout: the header with its way back to the list, the controls that act
// on all its displays (four of them open menus), the address advice and the grid.
namespace UnionMainView {
QWidget* build(const std::shared_ptr<UnionViewModel>& vm);
}
