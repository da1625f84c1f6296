/*
 * Compares the text AppendStreamRecord writes for a telemetry record with what an nlohmann::json
 * object holding the same fields dumps, byte for byte. DumpedRecord builds the reference and
 * Written runs the code under test behind some earlier text. One test feeds both with chosen
 * awkward keys and numbers, the other with 20000 pseudo-random sets of values.
 */
#include "cli/stream_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

#include "cli/cli_document.h"

namespace vornix::cli {
namespace {

// The record as a document object would print it.
std::string DumpedRecord(const StreamRecordHead& head, std::span<const TelemetryValue> values) {
  // The object settles what the awkward cases must look like. Its keys come out sorted, a later
  // assignment replaces an earlier one, and NaN and infinities are dumped as null. So P given as 1
  // and then 2 appears once as 2, and a value named "servo" replaces the head's 3 with 9.
  nlohmann::json record = {
      {"schema", kDocumentSchema}, {"servo", head.servo}, {"time_us", head.timeUs}, {"simulated", head.simulated}};
  for (const TelemetryValue& v : values) record[std::string(v.key)] = v.value;
  return record.dump() + "\n";
}

// Appends to a buffer that already holds seven characters, "before" and a newline, then returns
// just what was added.
std::string Written(const StreamRecordHead& head, std::span<const TelemetryValue> values) {
  std::string out = "before\n";
  AppendStreamRecord(out, head, values);
  EXPECT_EQ(out.substr(0, 7), "before\n") << "the batch's earlier records are kept";
  return out.substr(7);
}

TEST(StreamRecord, WritesWhatTheDocumentObjectDumps) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    StreamRecordHead head;
    std::vector<TelemetryValue> values;
  };
  const Case cases[] = {
      {"a status frame", {1, 1181, true}, {{"P", 4095}, {"V", -2048}, {"I", 0}, {"F", 17}, {"status", 3}}},
      {"no values, the real link", {254, 0, false}, {}},
      {"keys out of order, one with blanks",
       {7, 99999999999, true},
       {{"normal_force1    ", 1}, {"approach0", 16777215}, {"ch0", 2}, {"x1", -128}, {"z8", 255}, {"Z", 5}}},
      {"numbers that are not small whole ones",
       {1, -5, true},
       {{"a", -0.0},
        {"b", 0.5},
        {"c", 1.0 / 3},
        {"d", 999999999999999},
        {"e", 1e15},
        {"f", -1e300},
        {"g", 1e-7},
        {"h", nan},
        {"i", inf},
        {"j", -inf},
        {"k", 123456789.25},
        {"l", -4503599627370497}}},
      {"keys that need escaping",
       {1, 2, true},
       {{"quote\"", 1}, {"back\\slash", 2}, {"tab\t", 3}, {"\x01", 4}, {"\x7f", 5}}},
      {"a key given twice, a value named as the head", {3, 4, false}, {{"P", 1}, {"P", 2}, {"servo", 9}, {"A", 0}}},
      {"the first key given twice", {3, 4, false}, {{"A", 1}, {"A", 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.head, c.values), DumpedRecord(c.head, c.values)) << c.what;
}

TEST(StreamRecord, NumbersOfEveryMagnitudeMatchTheDocument) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 random(26);
  std::vector<TelemetryValue> values;
  for (int i = 0; i < 20000; ++i) {
    // Shifting by 0 to 63 bits spreads the values over all widths, where unshifted ones would
    // nearly all be huge. Subtracting 2^40 then turns the smaller ones negative: a shifted value
    // of 5 becomes -1099511627771.
    const double whole = double(int64_t(random() >> (random() % 64)) - (int64_t(1) << 40));
    // Scales a fraction between -1 and 1 by a power of two from 2^-100 to 2^99.
    const double any = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), int(random() % 200) - 100);
    values = {{"w", whole}, {"x", any}, {"y", std::round(any)}};
    ASSERT_EQ(Written({1, i, true}, values), DumpedRecord({1, i, true}, values)) << whole << " " << any;
  }
}

}  // namespace
}  // namespace vornix::cli
