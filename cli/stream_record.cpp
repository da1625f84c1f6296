/*
 * Writes a telemetry record as one JSON line without building a document. Head fields and
 * telemetry values share one index range, the head first; the indexes are sorted by key, and the
 * entries are then appended in that order. The number and key helpers write the common cases
 * directly and leave the rest to the JSON library, so the text stays the same.
 */
#include "cli/stream_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/cli_document.h"

namespace vornix::cli {
namespace {

void AppendInteger(std::string& out, int64_t x) {
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), x).ptr;
  out.append(digits.data(), end);
}

// Status values are whole numbers; anything else is written by the JSON library itself.
void AppendNumber(std::string& out, double x) {
  // Negative zero is left to the library because the integer path would lose its sign. The 1e15
  // limit keeps the cast in range and stops where the library changes to exponent form. NaN and
  // infinity come out as null.
  const bool whole = std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15 && !(x == 0 && std::signbit(x));
  if (!whole) {
    out += nlohmann::json(x).dump();
    return;
  }
  AppendInteger(out, int64_t(x));
  out += ".0";
}

void AppendKey(std::string& out, std::string_view key) {
  const bool plain = std::all_of(key.begin(), key.end(),
                                 [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
  if (!plain) {
    out += nlohmann::json(std::string(key)).dump();
    return;
  }
  out += '"';
  out += key;
  out += '"';
}

}  // namespace

void AppendStreamRecord(std::string& out, const StreamRecordHead& head, std::span<const TelemetryValue> values) {
  static constexpr std::string_view kHeadKeys[] = {"schema", "servo", "simulated", "time_us"};
  constexpr size_t kHead = std::size(kHeadKeys);
  // Values beyond kMaxTelemetryValues are dropped, since `order` has no room for them.
  const size_t count = kHead + std::min(values.size(), kMaxTelemetryValues);
  const auto keyOf = [&](size_t i) { return i < kHead ? kHeadKeys[i] : values[i - kHead].key; };
  // The entries in the document's key order; of two with one key the later
  // replaces the earlier, as in a document.
  std::array<uint8_t, kHead + kMaxTelemetryValues> order;
  for (size_t i = 0; i < count; ++i) order[i] = uint8_t(i);
  const auto first = order.begin(), last = first + ptrdiff_t(count);
  // Equal keys end up side by side with the lower index first, so the skip below keeps the last. A
  // telemetry value named "servo" would thus replace the head's entry at index 1.
  std::sort(first, last, [&](size_t a, size_t b) { return keyOf(a) != keyOf(b) ? keyOf(a) < keyOf(b) : a < b; });
  out += '{';
  bool separate = false;
  for (auto at = first; at != last; ++at) {
    if (at + 1 != last && keyOf(at[1]) == keyOf(*at)) continue;
    if (separate) out += ',';
    separate = true;
    AppendKey(out, keyOf(*at));
    out += ':';
    switch (*at) {  // the head's entries in the order of kHeadKeys
      case 0:
        AppendInteger(out, kDocumentSchema);
        break;
      case 1:
        AppendInteger(out, head.servo);
        break;
      case 2:
        out += head.simulated ? "true" : "false";
        break;
      case 3:
        AppendInteger(out, head.timeUs);
        break;
      default:
        AppendNumber(out, values[*at - kHead].value);
    }
  }
  out += "}\n";
}

}  // namespace vornix::cli
