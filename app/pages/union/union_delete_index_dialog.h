#pragma once
#include <memory>

class UnionViewModel;

// The question before a delete on every display: the index of the play-list item,
// counted from 0. "sure" closes it and hands the text to the union screen; "cancel",
// its close icon and a tap outside close it without deleting anything.
namespace UnionDeleteIndexDialog {
inline constexpr double width = 400;  // design units
inline constexpr double height = 200;
inline constexpr double fieldWidth = 200;
inline constexpr double fieldHeight = 40;

void show(const std::shared_ptr<UnionViewModel>& vm);
}  // namespace UnionDeleteIndexDialog
