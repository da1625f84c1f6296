/*
 * Judges a read-back angle against its signed target.
 */
#include "ops/lock_test.h"

#include <cstdlib>

namespace vornix {

uint8_t LockVerdict(std::optional<int> angle, LockTarget target) {
  const int goal = target == LockTarget::Plus178 ? kLockTargetCounts : -kLockTargetCounts;
  // For Plus178, 2011 to 2039 pass; a missing angle fails.
  return angle && std::abs(*angle - goal) < kLockTolerance ? 1 : 2;
}

}  // namespace vornix
