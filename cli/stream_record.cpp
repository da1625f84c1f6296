#include "cli/stream_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "cli/cli_document.h"

namespace vornix::cli {
namespace {

struct Entry {
  enum class Kind { Integer, Boolean, Number };
  std::string_view key;
  Kind kind = Kind::Number;
  int64_t integer = 0;
  double number = 0;
  size_t order = 0;  // a later entry with the same key replaces an earlier one, as in a document
};

void AppendInteger(std::string& out, int64_t x) {
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), x).ptr;
  out.append(digits.data(), end);
}

// Status values are whole numbers; anything else is written by the JSON library itself.
void AppendNumber(std::string& out, double x) {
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

void AppendValue(std::string& out, const Entry& e) {
  switch (e.kind) {
    case Entry::Kind::Integer:
      AppendInteger(out, e.integer);
      break;
    case Entry::Kind::Boolean:
      out += e.integer != 0 ? "true" : "false";
      break;
    case Entry::Kind::Number:
      AppendNumber(out, e.number);
      break;
  }
}

}  // namespace

void AppendStreamRecord(std::string& out, const StreamRecordHead& head, std::span<const TelemetryValue> values) {
  std::array<Entry, 4 + kMaxTelemetryValues> entries;
  size_t count = 0;
  const auto add = [&](Entry e) {
    if (count == entries.size()) return;
    e.order = count;
    entries[count++] = e;
  };
  add({"schema", Entry::Kind::Integer, kDocumentSchema});
  add({"servo", Entry::Kind::Integer, head.servo});
  add({"simulated", Entry::Kind::Boolean, head.simulated ? 1 : 0});
  add({"time_us", Entry::Kind::Integer, head.timeUs});
  for (const TelemetryValue& v : values) add({v.key, Entry::Kind::Number, 0, v.value});
  const auto first = entries.begin(), last = first + ptrdiff_t(count);
  std::sort(first, last,
            [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
  out += '{';
  bool separate = false;
  for (auto e = first; e != last; ++e) {
    if (e + 1 != last && e[1].key == e->key) continue;  // replaced by the later one
    if (separate) out += ',';
    separate = true;
    AppendKey(out, e->key);
    out += ':';
    AppendValue(out, *e);
  }
  out += "}\n";
}

}  // namespace vornix::cli
