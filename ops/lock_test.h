#pragma once
// The lock tests' verdict: the servo was locked at +178 or -178 degrees, and
// after two seconds to get there its angle was read back.

#include <cstdint>
#include <optional>

namespace vornix {

enum class LockTarget { Plus178, Minus178 };

struct LockReading {
  std::optional<int> angle;  // signed counts, 4096 per turn; nothing when it did not answer
  uint8_t verdict = 0;       // 1 pass, 2 fail
  bool linkFailed = false;   // a frame refused or the link lost ended the test: it failed
};

inline constexpr int kLockTargetCounts = 2025;  // 178 degrees
inline constexpr int kLockTolerance = 15;       // the angle must lie closer than this

// 1 when the angle was read and lies within the tolerance of the target, else 2.
uint8_t LockVerdict(std::optional<int> angle, LockTarget target);

}  // namespace vornix
