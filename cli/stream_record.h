#pragma once
// One record of `stream`: a status frame as one line of JSON, byte for byte
// the object the command line's documents would dump (keys in their sorted
// order, whole numbers as "12.0"), written straight into the batch's text.
// At 1 kHz building a document object for every record cost more than the
// rest of the stream together.

#include <cstdint>
#include <span>
#include <string>

#include "telemetry/telemetry_values.h"

namespace vornix::cli {

struct StreamRecordHead {
  int servo = 0;
  int64_t timeUs = 0;
  bool simulated = false;
};

// Appends the record and its line end to `out`.
void AppendStreamRecord(std::string& out, const StreamRecordHead& head, std::span<const TelemetryValue> values);

}  // namespace vornix::cli
