/*
 * Picks a label's background from its state; the status label has no colour for 0 or for values
 * above 2, which are red on the others.
 */
#include "app/label_state.h"

namespace vornix {

std::optional<QColor> LabelColour(int controlId, uint8_t state) {
  const QColor grey(128, 128, 128), green(0, 255, 0), red(255, 0, 0);
  if (controlId == kStatusLabel) {
    if (state == 1) return green;
    if (state == 2) return red;
    return std::nullopt;
  }
  return state == 0 ? grey : state == 1 ? green : red;
}

}  // namespace vornix
