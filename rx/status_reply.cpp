/*
 * Decodes a status frame into a header and a list of named values. The frame is first copied into
 * a zero-filled buffer, from which all fields are read little-endian at fixed offsets. The frame
 * length alone picks the layout: a short command echo, a plain status, or a status followed by
 * sensor or channel fields.
 */
#include "rx/status_reply.h"

#include <algorithm>

namespace vornix {
namespace {

// The frame's meaningful bytes, zero beyond its length.
struct FrameBytes {
  explicit FrameBytes(const FrameRecord& frame) {
    // Bytes past the frame's length stay 0, so a short frame can be read at the usual offsets and
    // yields zeros there.
    std::copy_n(frame.data.begin(), std::min<int>(frame.length, kMaxFrameData), bytes.begin());
  }
  unsigned U8(int at) const { return bytes[at]; }
  int S8(int at) const { return int8_t(bytes[at]); }
  unsigned U16(int at) const { return bytes[at] | bytes[at + 1] << 8; }
  int S16(int at) const { return int16_t(U16(at)); }
  unsigned U24(int at) const { return U16(at) | bytes[at + 2] << 16; }
  uint64_t U64(int at) const {
    uint64_t x = 0;
    // Starts at the highest byte, so the byte at `at` ends up lowest.
    for (int i = 7; i >= 0; --i) x = x << 8 | bytes[at + i];
    return x;
  }
  std::array<uint8_t, kMaxFrameData> bytes{};
};

// Two's complement in 12 bits: 2047 stays 2047, 2048 becomes -2048 and 4095 becomes -1.
int Signed12(uint64_t raw) { return raw > 2047 ? int(raw) - 4096 : int(raw); }

void AddSensorFields(const FrameBytes& b, TelemetryValues& v) {
  // The trailing spaces are part of the name passed to Add.
  v.Add("normal_force1    ", b.U16(8));
  v.Add("tangential_force1", b.U16(10));
  v.Add("tangential_angle1", b.U16(12));
  v.Add("normal_force2", b.U16(14));
  v.Add("tangential_force2", b.U16(16));
  v.Add("tangential_angle2", b.U16(18));
  v.Add("join_normal_force", b.U16(20));
  v.Add("join_tangential_force", b.U16(22));
  v.Add("join_angle", b.U16(24));
  v.Add("approach0", b.U24(26));
  // The same bytes read a second and a third way.
  v.Add("approach1", b.U24(8));
  v.Add("ch0", b.U24(11));
  v.Add("ch1", b.U24(16));
  v.Add("ch2", b.U24(19));
  v.Add("ch3", b.U24(24));
  v.Add("ch4", b.U24(27));
  v.Add("ch5", b.U24(32));  // beyond the 32 bytes: always 0
  v.Add("ch6", b.U24(35));
  static constexpr std::string_view kX[] = {"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"};
  static constexpr std::string_view kY[] = {"y1", "y2", "y3", "y4", "y5", "y6", "y7", "y8"};
  static constexpr std::string_view kZ[] = {"z1", "z2", "z3", "z4", "z5", "z6", "z7", "z8"};
  for (int k = 0; k < 8; ++k) {
    // Triples from byte 8 on, the last at bytes 29 to 31; x and y are signed, z is not.
    v.Add(kX[k], b.S8(8 + 3 * k));
    v.Add(kY[k], b.S8(9 + 3 * k));
    v.Add(kZ[k], b.U8(10 + 3 * k));
  }
}

void AddChannelFields(const FrameBytes& b, TelemetryValues& v) {
  static constexpr std::string_view kCh[] = {"ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ch8"};
  for (int k = 0; k < 8; ++k) v.Add(kCh[k], b.S16(8 + 2 * k));
}

StatusHeader HeaderOf(const FrameBytes& b) {
  const uint64_t x = b.U64(0);
  StatusHeader h;
  h.opcode = uint8_t(x);
  h.status = uint8_t(x >> 8);
  // Four 12-bit fields follow the two whole bytes, so neighbours share a byte. With bytes 2 to 4
  // as 0x34, 0x12, 0xFF the position is 0x234 = 564 and the velocity 0xFF1, which is -15.
  h.position = int(x >> 16 & 0xFFF);
  h.velocity = Signed12(x >> 28 & 0xFFF);
  h.current = Signed12(x >> 40 & 0xFFF);
  h.force = int(x >> 52 & 0xFFF);
  return h;
}

}  // namespace

StatusHeader DecodeStatusHeader(const FrameRecord& frame) { return HeaderOf(FrameBytes(frame)); }

DecodedStatus DecodeStatusReply(const FrameRecord& frame) {
  const FrameBytes b(frame);
  DecodedStatus d;
  d.header = HeaderOf(b);
  // An echo carries its three values right after the opcode, in the same bytes the header above
  // was read from.
  if (frame.length < kStatusHeaderLength) {
    d.kind = StatusRecordKind::CommandEcho;
    d.values.Add("TP", b.U16(1));
    d.values.Add("TV", b.U16(3));
    d.values.Add("TI", b.U16(5));
    return d;
  }
  d.kind = StatusRecordKind::Info;
  d.values.Add("P", d.header.position);
  d.values.Add("V", d.header.velocity);
  d.values.Add("I", d.header.current);
  d.values.Add("F", d.header.force);
  d.values.Add("status", d.header.status);
  // The extra fields need an exact length; a longer or shorter status frame gives just the five
  // values above.
  if (frame.length == kSensorFrameLength) AddSensorFields(b, d.values);
  if (frame.length == kChannelFrameLength) AddChannelFields(b, d.values);
  return d;
}

}  // namespace vornix
