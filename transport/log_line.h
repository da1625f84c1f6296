#pragma once
// The log line of a sent or received frame, which the script reader parses back:
// "%.3f " milliseconds, "<S> " or "<R> ", identifier bytes high first and a colon,
// "%02x " per data byte, CR LF.

#include <cstddef>
#include <cstdint>

#include "transport/frame.h"

namespace vornix {

enum class LogDirection { Sent, Received };

// Longest line: time stamp, marker, 4 identifier bytes, 64 data bytes, CR LF.
inline constexpr size_t kMaxLogLine = 32 + 4 + 12 + 3 * kMaxFrameData + 2 + 1;

// Writes the line into `out` (at least kMaxLogLine bytes); returns its length.
size_t FormatLogLine(char* out, int64_t elapsedUs, LogDirection direction, const CanFrame& frame);

}  // namespace vornix
