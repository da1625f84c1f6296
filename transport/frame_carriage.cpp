#include "transport/frame_carriage.h"

namespace vornix {

CarryProblem CarryProblemOf(const CanFrame& frame, const LinkCapacity& link) {
  if (frame.length > link.maxData) return CarryProblem::kDataTooLong;
  const uint32_t id = frame.Identifier();
  if (frame.format == kExtendedFormat) {
    if (!link.extendedIds) return CarryProblem::kExtendedIdentifier;
    return id > kLargestExtendedId ? CarryProblem::kIdentifierTooLarge : CarryProblem::kNone;
  }
  return id > link.largestStandardId ? CarryProblem::kIdentifierTooLarge : CarryProblem::kNone;
}

}  // namespace vornix
