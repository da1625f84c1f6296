#pragma once
// Colour states of the verdict labels and the connection status label:
// 0 grey, 1 green, anything else red; the status label only green (1) or red (2).

#include <QColor>
#include <array>
#include <cstdint>
#include <optional>

namespace vornix {

// The labels that carry a state, in the order of LabelState.
inline constexpr std::array<int, 8> kStateLabels = {1064, 1065, 1066, 1067, 1068, 1071, 1072, 1008};
inline constexpr int kStatusLabel = 1008;

using LabelState = std::array<uint8_t, kStateLabels.size()>;

// The text background a label gets for a state; nothing for the default colours.
std::optional<QColor> LabelColour(int controlId, uint8_t state);

}  // namespace vornix
