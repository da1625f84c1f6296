#pragma once
// The named numbers of one telemetry record, held without allocation. Keys
// are string literals (or other text that outlives the record).

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace vornix {

struct TelemetryValue {
  std::string_view key;
  double value = 0;
};

// The largest record (a sensor frame) has 49 entries with "time" and "gap".
inline constexpr size_t kMaxTelemetryValues = 64;

class TelemetryValues {
 public:
  // Entries beyond the capacity are dropped.
  void Add(std::string_view key, double value) {
    if (count_ < values_.size()) values_[count_++] = {key, value};
  }
  std::span<const TelemetryValue> View() const { return {values_.data(), count_}; }
  size_t Size() const { return count_; }

 private:
  std::array<TelemetryValue, kMaxTelemetryValues> values_{};
  size_t count_ = 0;
};

}  // namespace vornix
