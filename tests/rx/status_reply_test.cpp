/*
 * Decodes hand-built status frames and compares the named values they yield. Record turns an
 * identifier and a byte list into what DecodeStatusReply takes, and Values turns the result into a
 * map, so a test can compare the whole set or look up one key. Header supplies eight valid bytes
 * that the longer frames extend, since the frame length decides which fields follow. The last test
 * goes through ReceiveState instead, because leftover bytes appear when a ring slot is reused.
 */
#include "rx/status_reply.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/frame_records.h"
#include "transport/receive_state.h"

namespace vornix {
namespace {

// Copies the keys into strings of its own, so the map stays usable after a temporary DecodedStatus
// is gone. Duplicate keys would collapse into one entry, so entry counts are taken from
// d.values.Size() instead.
std::map<std::string, double> Values(const DecodedStatus& d) {
  std::map<std::string, double> m;
  for (const TelemetryValue& v : d.values.View()) m[std::string(v.key)] = v.value;
  return m;
}

std::vector<uint8_t> Header() { return {0xEE, 0x00, 0xFF, 0x0F, 0x80, 0xFF, 0xF7, 0xFF}; }

TEST(StatusReply, HeaderExtremesDecodeToTheirSignedAndUnsignedRanges) {
  const DecodedStatus d = DecodeStatusReply(Record(5, Header()));
  EXPECT_EQ(d.kind, StatusRecordKind::Info);
  const std::map<std::string, double> expected = {{"status", 0}, {"P", 4095}, {"V", -2048}, {"I", 2047}, {"F", 4095}};
  EXPECT_EQ(Values(d), expected);
  // One more than each signed maximum, and a plain middle value.
  const StatusHeader h = DecodeStatusHeader(Record(5, {0xA6, 0x12, 0x34, 0xF2, 0x7F, 0x00, 0x08, 0x80}));
  EXPECT_EQ(h.status, 0x12);
  // The 12-bit fields share bytes: byte 3 is 0xF2, whose low nibble 2 tops the position (0x234)
  // and whose high nibble F ends the velocity (0x7F, then F: 0x7FF). Bytes 5 to 7 hold current and
  // force in the same packing.
  EXPECT_EQ(h.position, 0x234);
  EXPECT_EQ(h.velocity, 0x7FF);
  EXPECT_EQ(h.current, 0x800 - 4096);
  EXPECT_EQ(h.force, 0x800);
}

// 24 bytes add eight channels to the five header values (13), and 32 bytes add 42 sensor values
// (47). Neighbouring lengths such as 23, 25, 31 and 33 keep the five.
TEST(StatusReply, LengthChoosesTheFields) {
  struct Case {
    int length;
    size_t entries;  // without "time" and "gap"
    const char* extraKey;
  } cases[] = {{8, 5, nullptr},  {12, 5, nullptr}, {16, 5, nullptr}, {23, 5, nullptr}, {24, 13, "ch8"},
               {25, 5, nullptr}, {31, 5, nullptr}, {32, 47, "z8"},   {33, 5, nullptr}, {64, 5, nullptr}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Header();
    bytes.resize(size_t(c.length), 0x01);
    const DecodedStatus d = DecodeStatusReply(Record(5, bytes));
    EXPECT_EQ(d.values.Size(), c.entries) << c.length;
    if (c.extraKey) {
      EXPECT_EQ(Values(d).count(c.extraKey), 1u) << c.length;
    }
    EXPECT_EQ(Values(d).count("TP"), 0u) << c.length;
  }
}

TEST(StatusReply, SensorFrameReadsTheSameBytesThreeWays) {
  // Byte i holds 0x80 + i, so a read at a wrong offset gives another value, and the set top bit
  // tells signed from unsigned reads: u16(8) is 0x8988, while x1 is -120.
  std::vector<uint8_t> bytes = Header();
  for (int i = 8; i < 32; ++i) bytes.push_back(uint8_t(0x80 + i));  // 0x88 .. 0x9F
  const auto v = Values(DecodeStatusReply(Record(5, bytes)));
  auto u16 = [](int at) { return double((0x80 + at) | (0x80 + at + 1) << 8); };
  auto u24 = [](int at) { return double((0x80 + at) | (0x80 + at + 1) << 8 | (0x80 + at + 2) << 16); };
  // The trailing spaces are part of the key; at() throws without them.
  EXPECT_EQ(v.at("normal_force1    "), u16(8));
  EXPECT_EQ(v.at("tangential_force1"), u16(10));
  EXPECT_EQ(v.at("tangential_angle1"), u16(12));
  EXPECT_EQ(v.at("normal_force2"), u16(14));
  EXPECT_EQ(v.at("tangential_force2"), u16(16));
  EXPECT_EQ(v.at("tangential_angle2"), u16(18));
  EXPECT_EQ(v.at("join_normal_force"), u16(20));
  EXPECT_EQ(v.at("join_tangential_force"), u16(22));
  EXPECT_EQ(v.at("join_angle"), u16(24));
  EXPECT_EQ(v.at("approach0"), u24(26));
  EXPECT_EQ(v.at("approach1"), u24(8));
  EXPECT_EQ(v.at("ch0"), u24(11));
  EXPECT_EQ(v.at("ch1"), u24(16));
  EXPECT_EQ(v.at("ch2"), u24(19));
  EXPECT_EQ(v.at("ch3"), u24(24));
  EXPECT_EQ(v.at("ch4"), u24(27));
  EXPECT_EQ(v.at("ch5"), 0) << "bytes 32-34 lie beyond the frame";
  EXPECT_EQ(v.at("ch6"), 0);
  EXPECT_EQ(v.at("x1"), double(int8_t(0x88)));
  EXPECT_EQ(v.at("y1"), double(int8_t(0x89)));
  EXPECT_EQ(v.at("z1"), 0x8A);
  EXPECT_EQ(v.at("x8"), double(int8_t(0x80 + 29)));
  EXPECT_EQ(v.at("z8"), 0x80 + 31);
}

TEST(StatusReply, ChannelFrameCarriesEightSignedWords) {
  std::vector<uint8_t> bytes = Header();
  for (int k = 0; k < 8; ++k) {
    const int16_t value = int16_t(k % 2 ? -1000 * k : 1000 * k);
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(uint16_t(value) >> 8));
  }
  const auto v = Values(DecodeStatusReply(Record(5, bytes)));
  for (int k = 0; k < 8; ++k) EXPECT_EQ(v.at("ch" + std::to_string(k + 1)), k % 2 ? -1000 * k : 1000 * k) << k;
}

TEST(StatusReply, ShortFramesAreCommandEchoes) {
  const DecodedStatus d = DecodeStatusReply(Record(5, {0xA1, 0xE8, 0x03, 0xC8, 0x00, 0x32, 0x00}));
  EXPECT_EQ(d.kind, StatusRecordKind::CommandEcho);
  const std::map<std::string, double> expected = {{"TP", 1000}, {"TV", 200}, {"TI", 50}};
  EXPECT_EQ(Values(d), expected);
}

// A ring slot keeps the tail of the longer frame it held before: the fields a
// shorter frame does not reach used to show those stale bytes.
TEST(StatusReply, FieldsBeyondTheLengthDoNotShowAnEarlierFrameOfTheSameSlot) {
  ReceiveState ring;
  FrameRecord taken;
  auto reuseSlot = [&](const std::vector<uint8_t>& bytes) {
    // One long store and kRxRingSlots - 1 short ones bring the ring round to the same slot, from
    // whichever slot the call starts. A failed ASSERT leaves this lambda, not the test.
    ring.Store(Frame(5, std::vector<uint8_t>(64, 0xFF)));
    ASSERT_TRUE(ring.TakeOldest(taken));
    for (int i = 0; i < kRxRingSlots - 1; ++i) {
      ring.Store(Frame(5, {0x00}));
      ASSERT_TRUE(ring.TakeOldest(taken));
    }
    ring.Store(Frame(5, bytes));  // back in the slot of the 64-byte frame
    ASSERT_TRUE(ring.TakeOldest(taken));
    ASSERT_EQ(taken.data[40], 0xFF) << "the fixture must reuse the slot";
  };
  std::vector<uint8_t> sensor = Header();
  sensor.resize(32, 0x00);
  reuseSlot(sensor);
  auto v = Values(DecodeStatusReply(taken));
  EXPECT_EQ(v.at("ch5"), 0);
  EXPECT_EQ(v.at("ch6"), 0);

  // Three bytes reach TP alone. TV and TI would otherwise be built from the leftover 0xFF bytes,
  // so they must read 0.
  reuseSlot({0xA1, 0xE8, 0x03});
  v = Values(DecodeStatusReply(taken));
  EXPECT_EQ(v.at("TP"), 1000);
  EXPECT_EQ(v.at("TV"), 0);
  EXPECT_EQ(v.at("TI"), 0);
}

}  // namespace
}  // namespace vornix
