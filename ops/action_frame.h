#pragma once
// The action rows: six joint targets sent in one register write (register
// 20, sub 0), each joint entry encoded for the motion mode.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ops/op_context.h"

namespace vornix {

struct ActionTargetsRequest {
  int mode = 0;                  // 0..9; 6..9 carry no joint entry
  std::array<int, 6> targets{};  // joints 1..6
  int globalSpeed = 5000;
  int globalForce = 2000;  // force or current
};

// The first decimal digit of the mode text ("5-位置速度力控模式" is 5); 0 without one.
int MotionModeDigit(std::string_view modeText);

// Per joint: header (mode × 32 + joint), the target, then for modes 3 and 4
// the global force, for mode 5 the global speed and force; each value 16
// bits, little-endian. 18, 30 or 42 bytes; none for modes 6 to 9.
std::vector<uint8_t> ActionJointEntries(const ActionTargetsRequest& request);

// Sends the targets to `servo`; false when nothing was sent (servo 0, or a
// value the mode sends beyond 0..65535: a message says so; a servo above 127,
// or entries the link cannot carry whole: the status says so; or the adapter
// refused the frame).
bool ExecuteAction(const OpContext& context, int servo, const ActionTargetsRequest& request, OpEvents& events);

}  // namespace vornix
