#pragma once
#include <memory>

class QWidget;
class UnionViewModel;

// The stored layouts: the add button, a header, and per layout its number and name,
// its rows x columns, and icons to open and to delete it.
namespace UnionListView {
inline constexpr double nameWidth = 80;  // design units; a longer name is elided

QWidget* build(const std::shared_ptr<UnionViewModel>& vm);
}  // namespace UnionListView
