#include "ops/register_access.h"

#include <cstdio>
#include <utility>

#include "ops/carried_send.h"
#include "ops/field_ranges.h"
#include "ops/hex_text.h"
#include "ops/op_texts.h"
#include "servo/commands.h"

namespace vornix {

std::vector<uint8_t> RegisterValueBytes(std::string_view valueText) {
  return ParseHexBytes(TrimScriptSpace(valueText), op_policy::kRegisterValueBytes).bytes;
}

bool RegisterServoAddressable(int servo, OpEvents& events) {
  if (servo == 0) return ServoAddressable(servo, events, field_range::kRegisterServo);
  if (servo > 0 && servo <= op_policy::kRegisterServoLimit) return true;
  char text[160];
  std::snprintf(text, sizeof text, op_texts::kServoBeyondRegisterField, servo);
  events.Status(text);
  return false;
}

// A register or sub-index beyond its field would be sent as its low bits, that is as another one.
bool RegisterFieldsInRange(const RegisterAddress& address, OpEvents& events) {
  for (auto [value, range] : {std::pair{address.reg, field_range::kRegister}, {address.sub, field_range::kSubIndex}}) {
    if (range.Holds(value)) continue;
    events.Message(OutOfRangeText(range));
    return false;
  }
  return true;
}

int64_t SendRegisterFrame(const OpContext& context, const RegisterAddress& address, bool write,
                          std::string_view valueText, OpEvents& events) {
  if (!RegisterFieldsInRange(address, events)) return -1;
  if (!write) {
    if (!RegisterServoAddressable(address.servo, events)) return -1;
    const CanFrame frame = RegisterRead(address.servo, address.reg, address.sub);
    if (!SendCarried(context, frame, events)) return -1;
    return frame.Identifier();
  }
  const std::vector<uint8_t> bytes = RegisterValueBytes(valueText);
  if (bytes.empty()) return -1;
  if (!RegisterServoAddressable(address.servo, events)) return -1;
  const CanFrame frame = RegisterWrite(address.servo, address.reg, address.sub, bytes);
  if (!SendCarried(context, frame, events)) return -1;
  return frame.Identifier();
}

std::string RegisterValueText(std::span<const uint8_t> bytes) {
  std::string text;
  char two[4];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x ", b);
    text += two;
  }
  return text;
}

}  // namespace vornix
