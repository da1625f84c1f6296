#include "telemetry/telemetry_batch.h"

#include <new>

#include "transport/clock.h"

namespace vornix {

void TelemetryBatch::Add(RecordKind kind, int servoId, std::span<const TelemetryValue> values) {
  const size_t begin = bytes_.Size();
  try {
    PackTelemetryRecord(bytes_, kind, servoId, values, double(elapsed_us()) / 1000.0);
    ends_.push_back(bytes_.Size());
  } catch (const std::bad_alloc&) {
    bytes_.Truncate(begin);  // this record is dropped, as Publish drops one it has no room for
  }
}

std::span<const char> TelemetryBatch::Records(size_t first, size_t end) const {
  const size_t begin = first == 0 ? 0 : ends_[first - 1];
  return bytes_.Bytes().subspan(begin, ends_[end - 1] - begin);
}

void TelemetryBatch::Clear() {
  bytes_.Truncate(0);
  ends_.clear();
}

}  // namespace vornix
