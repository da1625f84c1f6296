#pragma once
// Decoding of StatusReply frames (data byte 0 = EE, A0, A6, A1 or AA) into the
// named values the telemetry publishes. Values are raw counts, not scaled.

#include <cstdint>

#include "telemetry/telemetry_values.h"
#include "transport/frame.h"

namespace vornix {

// Bytes 0..7 read as one little-endian 64-bit word.
struct StatusHeader {
  uint8_t opcode = 0;
  uint8_t status = 0;
  int position = 0;  // "P", unsigned 12: one revolution spans 0..4095
  int velocity = 0;  // "V", signed 12
  int current = 0;   // "I", signed 12
  int force = 0;     // "F", unsigned 12
};

inline constexpr int kSensorFrameLength = 32;
inline constexpr int kChannelFrameLength = 24;
inline constexpr int kStatusHeaderLength = 8;

enum class StatusRecordKind {
  Info,         // 8 bytes or more: the header, and by length the sensor or channel fields
  CommandEcho,  // under 8 bytes: "TP", "TV", "TI"
};

struct DecodedStatus {
  StatusHeader header;
  StatusRecordKind kind = StatusRecordKind::Info;
  TelemetryValues values;  // without "time" and "gap", which the publisher adds
};

// Bytes beyond the frame's length read as 0: a ring slot keeps the tail of an
// earlier, longer frame, which must not show up in this one.
StatusHeader DecodeStatusHeader(const FrameRecord& frame);
DecodedStatus DecodeStatusReply(const FrameRecord& frame);

}  // namespace vornix
