#pragma once
// Reading and writing one register of a servo with register frames: the
// identifier carries the servo (7 bits), the write bit, the register and the
// sub-index; a write carries the value's bytes, a read none, and the servo
// answers a read under the identical identifier.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ops/op_context.h"

namespace vornix {

struct RegisterAddress {
  int servo = 0;  // 1..127: the frame's servo field has 7 bits, and 0 is every servo
  int reg = 0;    // 0..255
  int sub = 0;    // 0..31
};

// The bytes of a value text: blanks and white space between bytes, each byte
// one or two hex digits, at most 64; the first character that is not a hex
// digit ends the list.
std::vector<uint8_t> RegisterValueBytes(std::string_view valueText);

// Sends the register frame; returns the identifier sent, or -1 when nothing
// was: a register or sub-index out of its range, or servo 0 (both said in a
// message), a write whose value yields no byte, a servo above 127 (another servo
// would be addressed), a frame the link cannot carry whole (both said in
// the status) or one the adapter refused.
int64_t SendRegisterFrame(const OpContext& context, const RegisterAddress& address, bool write,
                          std::string_view valueText, OpEvents& events);

// What a register read found (the read itself is a sequence of the session):
// an extended frame with the request's whole identifier is an answer.
struct RegisterReadResult {
  int64_t identifier = -1;  // -1: refused, nothing sent
  bool answered = false;
  std::vector<uint8_t> bytes;  // of every matching answer, in the order they came
  bool linkFailed = false;     // a frame refused or the link lost ended the wait
};

// Each byte as "%02x " (lower-case, a blank after each).
std::string RegisterValueText(std::span<const uint8_t> bytes);

// Whether the 7-bit servo field of a register frame can address `servo`; when
// not, the status says so (servo 0, every servo, is refused with a message).
bool RegisterServoAddressable(int servo, OpEvents& events);

}  // namespace vornix
