#pragma once
// The two addressing schemes of servo frames: command frames (standard
// identifier = target servo ID, data byte 0 the opcode) and register frames
// (extended identifier laid out as a RegisterId).

#include <cstdint>
#include <initializer_list>
#include <span>

#include "servo/register_id.h"
#include "transport/frame.h"

namespace vornix {

// Identifier 0 addresses every servo on the bus.
inline constexpr int kAllServos = 0;

// Byte 0 of the identifier is the target's low 8 bits, byte 1 is 0. Data beyond 64 bytes is cut.
CanFrame CommandFrame(int target, std::span<const uint8_t> bytes);
CanFrame CommandFrame(int target, std::initializer_list<uint8_t> bytes);

CanFrame RegisterFrame(RegisterId id, std::span<const uint8_t> bytes);

}  // namespace vornix
