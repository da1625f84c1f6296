#pragma once
// The records of one receive handling, each packed as it is made (its "time"
// then) and laid one after another, so that they can leave together when the
// handling ends (TelemetryPublisher::Send): one datagram per record still.

#include <cstddef>
#include <span>
#include <vector>

#include "telemetry/record_buffer.h"
#include "telemetry/telemetry_record.h"

namespace vornix {

class TelemetryBatch {
 public:
  // Packs the record with "time" = now and "gap" = 0, as Publish does.
  void Add(RecordKind kind, int servoId, std::span<const TelemetryValue> values);
  size_t Count() const { return ends_.size(); }
  std::span<const char> Record(size_t index) const { return Records(index, index + 1); }
  // The bytes of records first .. end - 1, which lie one after another.
  std::span<const char> Records(size_t first, size_t end) const;
  // Empties it; the room stays for the next handling.
  void Clear();

 private:
  RecordBuffer bytes_;
  std::vector<size_t> ends_;
};

}  // namespace vornix
