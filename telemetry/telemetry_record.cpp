#include "telemetry/telemetry_record.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <msgpack/pack.hpp>
#include <string_view>

namespace vornix {
namespace {

// msgpack-cxx packs an integral double as an integer; the records carry every
// number as float64 (CB and the IEEE 754 bits, most significant byte first).
void WriteFloat64(RecordBuffer& out, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  char bytes[9] = {char(0xCB)};
  for (int i = 0; i < 8; ++i) bytes[1 + i] = char(bits >> (56 - 8 * i));
  out.write(bytes, sizeof bytes);
}

// Stable insertion sort by key bytes: at most a few dozen entries, and no allocation.
size_t SortedUnique(std::array<TelemetryValue, kMaxTelemetryValues + 2>& entries, size_t count) {
  for (size_t i = 1; i < count; ++i)
    for (size_t j = i; j > 0 && entries[j].key < entries[j - 1].key; --j) std::swap(entries[j], entries[j - 1]);
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (kept > 0 && entries[kept - 1].key == entries[i].key) {
      entries[kept - 1] = entries[i];  // a later value replaces an earlier one, as in a map
    } else {
      entries[kept++] = entries[i];
    }
  }
  return kept;
}

}  // namespace

void PackTelemetryRecord(RecordBuffer& out, RecordKind kind, int servoId, std::span<const TelemetryValue> values,
                         double timeMs) {
  std::array<TelemetryValue, kMaxTelemetryValues + 2> entries;
  size_t count = 0;
  for (const TelemetryValue& v : values)
    if (count < kMaxTelemetryValues) entries[count++] = v;
  entries[count++] = {"time", timeMs};
  entries[count++] = {"gap", 0.0};
  count = SortedUnique(entries, count);

  // "info" or "cmd" and the ID in decimal, by to_chars: snprintf took half of the packing.
  char name[16];
  const std::string_view prefix = kind == RecordKind::Info ? "info" : "cmd";
  prefix.copy(name, prefix.size());
  const int nameLength = int(std::to_chars(name + prefix.size(), name + sizeof name, servoId).ptr - name);
  msgpack::packer<RecordBuffer> packer(out);
  packer.pack_map(1);
  packer.pack_str(uint32_t(nameLength));
  packer.pack_str_body(name, uint32_t(nameLength));
  packer.pack_map(uint32_t(count));
  for (size_t i = 0; i < count; ++i) {
    packer.pack_str(uint32_t(entries[i].key.size()));
    packer.pack_str_body(entries[i].key.data(), uint32_t(entries[i].key.size()));
    WriteFloat64(out, entries[i].value);
  }
}

}  // namespace vornix
