#pragma once
// Recognisers of the replies the operations wait for. Each looks only at the
// identifier bytes the format names and at the first `length` data bytes.

#include <cstdint>
#include <optional>

#include "servo/commands.h"
#include "transport/frame.h"

namespace vornix {

// Data byte 0 = F0. The segment layout is read by the identity decoder.
bool IsDeviceInfoReply(const FrameRecord& frame);

// Length 6, data byte 0 = EA: data bytes 2..5 are the code.
std::optional<FactoryCode> FactoryCodeReply(const FrameRecord& frame);

// Length 2, data EA 01; the identifier low byte is the servo's (possibly new) ID.
bool IsFactoryDoneReply(const FrameRecord& frame);

// Length 8, data byte 0 = 0x38: the signed 12-bit angle count (4096 per turn).
std::optional<int> AngleReply(const FrameRecord& frame);

// An extended frame whose whole identifier equals that of the read request.
bool IsRegisterReply(const FrameRecord& frame, const CanFrame& request);

// The F1 (length 5), F2 (length 4) and F3 (length 6) replies of the
// standard-frame upgrade, from `target`.
bool IsUpgradeReply(const FrameRecord& frame, uint8_t upgradeOpcode, int target);

// Register 0xF2 with the request's sub-index whose servo field equals
// `target`: the status byte (0 = accepted). The field has 7 bits, so a target
// above 127 is never matched: its requests went to another servo field.
std::optional<uint8_t> FdUpgradeReply(const FrameRecord& frame, int target, uint8_t sub);

// Data byte 0 = EE, A0, A6, A1 or AA.
bool IsStatusReply(const FrameRecord& frame);

}  // namespace vornix
