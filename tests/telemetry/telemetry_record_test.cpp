/*
 * Checks the MessagePack bytes of a telemetry record: an outer map with one entry, keyed by kind
 * and servo ID, around an inner map of float64 values with gap and time sorted in among them. Pack
 * runs the packer and returns the bytes, which the tests compare directly, search with Contains or
 * decode with nlohmann-json. Key order has to be read from the raw bytes, because decoding sorts
 * the keys again. Several tests feed hand-made frames through DecodeStatusReply, so its value
 * names and counts are pinned here too.
 */
#include "telemetry/telemetry_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "rx/status_reply.h"
#include "tests/support/frame_records.h"

namespace vornix {
namespace {

std::vector<uint8_t> Pack(RecordKind kind, int servo, std::span<const TelemetryValue> values, double time) {
  RecordBuffer buffer;
  PackTelemetryRecord(buffer, kind, servo, values, time);
  const auto bytes = buffer.Bytes();
  // A copy, because the buffer ends with this call.
  return {bytes.begin(), bytes.end()};
}

// Tells that the needle occurs as one unbroken run, not where in the record it stands.
bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(TelemetryRecord, CmdRecordOfTheWorkedExample) {
  // Inserted out of order: the record sorts its keys.
  const TelemetryValue values[] = {{"TV", 200}, {"TP", 1000}, {"TI", 50}};
  // 81 is a map of one entry, A4 a string of four bytes (cmd5) and 85 a map of five: TI, TP, TV,
  // gap, time. CB marks a float64, high byte first: 40 49 and six zero bytes are 50.0, and the
  // closing 40 29 is the time, 12.5.
  const std::vector<uint8_t> expected = {
      0x81, 0xA4, 0x63, 0x6D, 0x64, 0x35, 0x85, 0xA2, 0x54, 0x49, 0xCB, 0x40, 0x49, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0xA2, 0x54, 0x50, 0xCB, 0x40, 0x8F, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA2, 0x54, 0x56, 0xCB, 0x40,
      0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA3, 0x67, 0x61, 0x70, 0xCB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0xA4, 0x74, 0x69, 0x6D, 0x65, 0xCB, 0x40, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Pack(RecordKind::Cmd, 5, values, 12.5), expected);
}

TEST(TelemetryRecord, InfoRecordOfTheWorkedExample) {
  const TelemetryValue values[] = {{"status", 0}, {"P", 2048}, {"V", -3}, {"I", 12}, {"F", 0}};
  const std::vector<uint8_t> bytes = Pack(RecordKind::Info, 5, values, 100.25);
  // 8 bytes up to the inner header, 4 x 11 for the one-letter keys, 16 for status, 13 for gap and
  // 14 for time: 95.
  ASSERT_EQ(bytes.size(), 95u);
  // Ends in A1 46 CB, the key F: it leads although status was given first.
  const std::vector<uint8_t> start = {0x81, 0xA5, 0x69, 0x6E, 0x66, 0x6F, 0x35, 0x87, 0xA1, 0x46, 0xCB};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), bytes.begin()));
  // 2048 is integral and still a float64: CB 40 A0 00 ..., never the integer form CD 08 00.
  EXPECT_TRUE(Contains(bytes, {0xA1, 0x50, 0xCB, 0x40, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  const nlohmann::json j = nlohmann::json::from_msgpack(bytes);
  EXPECT_EQ(j["info5"]["V"], -3.0);
  EXPECT_EQ(j["info5"]["time"], 100.25);
  EXPECT_EQ(j["info5"]["gap"], 0.0);
}

TEST(TelemetryRecord, SizesAndMapHeadersOfEveryRecordKind) {
  // The three frames share their first eight bytes and differ in length: 8, 24 and 32 bytes must
  // bring 7, 15 and 49 map entries.
  std::vector<uint8_t> sensor = {0xEE, 0, 0, 0, 0, 0, 0, 0};
  sensor.resize(32, 0x07);
  std::vector<uint8_t> channel = sensor;
  channel.resize(24);
  std::vector<uint8_t> plain = sensor;
  plain.resize(8);
  struct Case {
    std::vector<uint8_t> frame;
    size_t size;
    // A one-byte map header counts up to 15 entries (8F); 49 needs DE and a 16-bit count, 00 31.
    std::vector<uint8_t> innerHeader;
  } cases[] = {{plain, 97, {0x87}}, {channel, 201, {0x8F}}, {sensor, 752, {0xDE, 0x00, 0x31}}};
  for (const Case& c : cases) {
    const DecodedStatus d = DecodeStatusReply(Record(123, c.frame));
    const std::vector<uint8_t> bytes = Pack(RecordKind::Info, 123, d.values.View(), 1.0);
    EXPECT_EQ(bytes.size(), c.size);
    // The inner header stands at offset 9: one byte for the outer map, one for the string tag and
    // seven for info123.
    EXPECT_TRUE(std::equal(c.innerHeader.begin(), c.innerHeader.end(), bytes.begin() + 9)) << c.size;
  }
  const DecodedStatus echo = DecodeStatusReply(Record(123, {0xA1, 1, 2, 3, 4, 5, 6}));
  const std::vector<uint8_t> cmd = Pack(RecordKind::Cmd, 123, echo.values.View(), 1.0);
  // 9 bytes up to and including the inner header, 3 x 12 for TI, TP and TV, 13 for gap and 14 for
  // time: 72.
  EXPECT_EQ(cmd.size(), 72u);
  EXPECT_EQ(cmd[8], 0x85);

  const DecodedStatus d = DecodeStatusReply(Record(5, sensor));
  const std::vector<uint8_t> bytes = Pack(RecordKind::Info, 5, d.values.View(), 1.0);
  // B1 is A0 + 17: the 13 visible characters and four trailing spaces, which belong to the key and
  // must not be trimmed.
  std::vector<uint8_t> key = {0xB1};
  for (char ch : std::string_view("normal_force1    ")) key.push_back(uint8_t(ch));
  key.push_back(0xCB);
  EXPECT_TRUE(Contains(bytes, key)) << "B1 and 17 bytes, then the number";
}

TEST(TelemetryRecord, OuterKeyIsTheKindAndTheIdInDecimal) {
  // IDs of one, two, three and six digits, a negative one, and INT32_MIN, whose magnitude does not
  // fit in an int.
  const struct {
    RecordKind kind;
    int id;
    const char* key;
  } cases[] = {{RecordKind::Info, 0, "info0"},   {RecordKind::Info, 5, "info5"},
               {RecordKind::Cmd, 12, "cmd12"},   {RecordKind::Info, 255, "info255"},
               {RecordKind::Cmd, 256, "cmd256"}, {RecordKind::Info, 100000, "info100000"},
               {RecordKind::Cmd, -1, "cmd-1"},   {RecordKind::Info, INT32_MIN, "info-2147483648"}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Pack(c.kind, c.id, {}, 1.0);
    const std::string key(c.key);
    // Guards the indexing below: a record that is too short ends the test here.
    ASSERT_GT(bytes.size(), 2 + key.size());
    // A short string's tag is A0 plus its length. This holds up to 31 bytes; the longest key here,
    // info-2147483648, has 15 and gives AF.
    EXPECT_EQ(bytes[1], 0xA0 + key.size()) << key;
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 2 + long(key.size())), key);
    EXPECT_EQ(nlohmann::json::from_msgpack(bytes).begin().key(), key);
  }
}

TEST(TelemetryRecord, KeysComeInByteOrderWithShorterPrefixesFirst) {
  std::vector<uint8_t> sensor = {0xEE};
  sensor.resize(32, 0);
  const DecodedStatus d = DecodeStatusReply(Record(5, sensor));
  const nlohmann::json j = nlohmann::json::from_msgpack(Pack(RecordKind::Info, 0, d.values.View(), 0.0));
  ASSERT_TRUE(j.contains("info0"));
  std::vector<std::string> keys;
  // from_msgpack sorts object keys itself, so read the order from the bytes.
  const std::vector<uint8_t> bytes = Pack(RecordKind::Info, 0, d.values.View(), 0.0);
  for (size_t i = 10; i < bytes.size();) {  // after 81, A5 "info0", DE 00 31
    // Works for keys of up to 31 bytes, whose length sits in the tag itself.
    const size_t n = bytes[i] - 0xA0;
    keys.emplace_back(reinterpret_cast<const char*>(&bytes[i + 1]), n);
    // Skips the tag, the key and the nine bytes of a float64 with its CB: the key F moves i from
    // 10 to 21.
    i += 1 + n + 9;
  }
  // Plain byte order puts capitals before small letters, and gap and time stand in their sorted
  // places, not at the end.
  const std::vector<std::string> expected = {"F",
                                             "I",
                                             "P",
                                             "V",
                                             "approach0",
                                             "approach1",
                                             "ch0",
                                             "ch1",
                                             "ch2",
                                             "ch3",
                                             "ch4",
                                             "ch5",
                                             "ch6",
                                             "gap",
                                             "join_angle",
                                             "join_normal_force",
                                             "join_tangential_force",
                                             "normal_force1    ",
                                             "normal_force2",
                                             "status",
                                             "tangential_angle1",
                                             "tangential_angle2",
                                             "tangential_force1",
                                             "tangential_force2",
                                             "time",
                                             "x1",
                                             "x2",
                                             "x3",
                                             "x4",
                                             "x5",
                                             "x6",
                                             "x7",
                                             "x8",
                                             "y1",
                                             "y2",
                                             "y3",
                                             "y4",
                                             "y5",
                                             "y6",
                                             "y7",
                                             "y8",
                                             "z1",
                                             "z2",
                                             "z3",
                                             "z4",
                                             "z5",
                                             "z6",
                                             "z7",
                                             "z8"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["info0"].size(), 49u);
}

TEST(TelemetryRecord, LongKeysAndRepeatedKeysKeepTheMapForm) {
  // 40 bytes exceed the 31 that a one-byte string tag can express.
  const std::string longKey(40, 'k');
  const TelemetryValue values[] = {{"a", 1}, {"a", 2}, {"time", 99}, {longKey, 3}};
  const std::vector<uint8_t> bytes = Pack(RecordKind::Info, 7, values, 5.0);
  const nlohmann::json j = nlohmann::json::from_msgpack(bytes);
  // Six entries would be the four given plus gap and time; the second a and the given time merge
  // with their namesakes, leaving a, gap, time and the long key.
  EXPECT_EQ(j["info7"].size(), 4u);
  EXPECT_EQ(j["info7"]["a"], 2.0) << "the later value counts, as in a map";
  EXPECT_EQ(j["info7"]["time"], 5.0) << "the record's own time wins";
  EXPECT_EQ(j["info7"][longKey], 3.0);
  // D9 introduces a string whose length follows in a byte of its own, here 40.
  EXPECT_TRUE(Contains(bytes, {0xD9, 40, 'k'}));
}

}  // namespace
}  // namespace vornix
