#pragma once
// The MessagePack form of one telemetry record: a one-entry map whose key is
// "info" or "cmd" with the servo ID, and whose value maps keys, in ascending
// byte order, to numbers that are all 64-bit floats.

#include <span>

#include "telemetry/record_buffer.h"
#include "telemetry/telemetry_values.h"

namespace vornix {

enum class RecordKind { Info, Cmd };

// Packs `values` plus "time" (= timeMs) and "gap" (= 0). Of entries with the
// same key the last one counts, so "time" and "gap" always win.
void PackTelemetryRecord(RecordBuffer& out, RecordKind kind, int servoId, std::span<const TelemetryValue> values,
                         double timeMs);

}  // namespace vornix
