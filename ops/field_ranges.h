#pragma once
// The ranges of the numbers a user gives for a frame, checked where the frame
// is built: a number outside its field's range would be sent as its low bits,
// that is as another number (register 300 as 44, servo 265 as 9, a target of
// 70000 as 4464). And ID 0, which addresses every servo on the bus, is no
// servo an operation on one servo may go to.

#include <cstdint>
#include <string>

#include "ops/op_context.h"

namespace vornix {

struct FieldRange {
  int64_t lowest;
  int64_t highest;
  bool Holds(int64_t value) const { return value >= lowest && value <= highest; }
};

namespace field_range {
inline constexpr FieldRange kCommandServo{1, 255};   // the low identifier byte of a command frame
inline constexpr FieldRange kRegisterServo{1, 127};  // the 7-bit servo field of a register frame
inline constexpr FieldRange kMitServo{1, 0x7FF};     // a standard identifier
inline constexpr FieldRange kLegFirstServo{1, 251};  // the three joints go to ID .. ID + 2, all within 1..253
inline constexpr FieldRange kRegister{0, 255};
inline constexpr FieldRange kSubIndex{0, 31};
inline constexpr FieldRange kActionValue{0, 0xFFFF};  // targets, speed, force: 16 bits each
inline constexpr FieldRange kStandardId{0, 0x7FF};    // the identifier of a manual row
}  // namespace field_range

// "数值超出范围（min~max）！"
std::string OutOfRangeText(const FieldRange& range);

// Why an operation on one servo cannot go to `servo`: ID 0 (every servo) asks
// the user to scan or pick one, an ID outside `range` is out of range. Empty
// when it can.
std::string ServoAddressProblem(int servo, const FieldRange& range = field_range::kCommandServo);

// The same, shown as a message; true when the operation may go ahead.
bool ServoAddressable(int servo, OpEvents& events, const FieldRange& range = field_range::kCommandServo);

}  // namespace vornix
