#pragma once
// The main window's page fits a 1280-pixel screen whatever its texts say.

#include <span>

class QWidget;

namespace vornix {

class ControlTable;

// Buttons as wide as their captions need instead of the style's minimum, and
// the labels whose texts change at run time (`changingLabels`) take the width
// the layout gives them instead of widening it; those in `wrapping` break a
// long text into lines.
void FitPageWidth(QWidget& page, ControlTable& controls, std::span<const int> changingLabels,
                  std::span<const int> wrapping);

}  // namespace vornix
