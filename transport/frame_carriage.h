#pragma once
// Whether a link can carry a frame whole. A frame that it cannot is not sent
// at all: a cut payload, a dropped identifier byte or a masked identifier
// would put another frame on the bus than the one asked for.

#include <cstdint>

#include "transport/frame.h"

namespace vornix {

inline constexpr uint32_t kLargestStandardId = 0x7FF;
inline constexpr uint32_t kLargestExtendedId = 0x1FFFFFFF;

// What one frame of a link holds.
struct LinkCapacity {
  int maxData = kMaxFrameData;
  bool extendedIds = true;                          // false: only two identifier bytes travel
  uint32_t largestStandardId = kLargestStandardId;  // a serial link carries two whole bytes
};

enum class CarryProblem : uint8_t {
  kNone,
  kDataTooLong,         // more data bytes than one frame of the link holds
  kExtendedIdentifier,  // an extended identifier on a link that carries only two identifier bytes
  kIdentifierTooLarge,  // more identifier bits than the frame's format has
};

CarryProblem CarryProblemOf(const CanFrame& frame, const LinkCapacity& link);

}  // namespace vornix
