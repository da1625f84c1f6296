/*
 * Checks the conversion of CAN frames to serial bytes and back. A frame on the line is 0xA5, the
 * identifier low byte first, the length, the data and a one-byte sum of all that precedes it. The
 * table cases go through Decode, which gives a fresh decoder all bytes at once; the last two tests
 * drive a decoder directly to cover split reads and frames left untaken.
 */
#include "sim/serial_frame_codec.h"

#include <gtest/gtest.h>

namespace vornix::sim {
namespace {

using B = std::vector<uint8_t>;

std::vector<CanFrame> Decode(const B& bytes) {
  SerialFrameDecoder decoder;
  decoder.Feed(bytes.data(), bytes.size());
  std::vector<CanFrame> out;
  CanFrame f;
  while (decoder.Take(f)) out.push_back(f);
  return out;
}

TEST(SerialFrameCodec, EncodesTheWorkedExample) {
  // The last byte is the sum: 0xA5 + 0x23 + 0x01 + 0x02 + 0x01 + 0x02 = 0xCE.
  EXPECT_EQ(EncodeSerialFrame(CanFrame::Make(0x0123, kStandardFormat, {0x01, 0x02})),
            (B{0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE}));
}

TEST(SerialFrameCodec, DecodesWholeFramesOnly) {
  // In the last case 0xEB is the correct sum, so the frame can fail only on its length, 0x41 = 65.
  const struct {
    const char* name;
    B bytes;
    size_t frames;
  } cases[] = {
      {"empty frame", {0xA5, 0x05, 0x00, 0x00, 0xAA}, 1},
      {"two in one read", {0xA5, 0x05, 0x00, 0x00, 0xAA, 0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE}, 2},
      {"noise before the start", {0x00, 0x17, 0xA5, 0x05, 0x00, 0x00, 0xAA}, 1},
      {"bad sum", {0xA5, 0x05, 0x00, 0x00, 0xAB}, 0},
      {"bad sum, then a good frame", {0xA5, 0x05, 0x00, 0x00, 0xAB, 0xA5, 0x05, 0x00, 0x00, 0xAA}, 1},
      {"cut short", {0xA5, 0x23, 0x01, 0x02, 0x01}, 0},
      {"length above 64", {0xA5, 0x05, 0x00, 0x41, 0xEB}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes).size(), c.frames) << c.name;
  const auto frames = Decode({0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].Identifier(), 0x0123u);
  EXPECT_EQ(frames[0].format, kStandardFormat);
  EXPECT_EQ(frames[0].length, 2);
}

TEST(SerialFrameCodec, SixtyFourByteFrameAcrossSeveralReads) {
  CanFrame upgrade = CanFrame::Make(0x01, kStandardFormat, {0xF2, 0, 0, 0});
  upgrade.length = 64;
  for (int i = 4; i < 64; ++i) upgrade.data[i] = uint8_t(i);
  const B bytes = EncodeSerialFrame(upgrade);
  // Four bytes of header, 64 of data and the sum.
  ASSERT_EQ(bytes.size(), 69u);
  SerialFrameDecoder decoder;
  CanFrame out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Asked before each byte, so the frame must stay hidden until the 69th has been fed.
    EXPECT_FALSE(decoder.Take(out));
    decoder.Feed(&bytes[i], 1);
  }
  ASSERT_TRUE(decoder.Take(out));
  EXPECT_EQ(out.length, 64);
  EXPECT_EQ(out.data, upgrade.data);
}

TEST(SerialFrameCodec, UntakenFramesAreBounded) {
  SerialFrameDecoder decoder;
  const B frame{0xA5, 0x05, 0x00, 0x00, 0xAA};
  // Nothing is taken between the feeds, so frames beyond the limit have to be dropped.
  for (int n = 0; n < 1000; ++n) decoder.Feed(frame.data(), frame.size());
  size_t taken = 0;
  CanFrame out;
  while (decoder.Take(out)) ++taken;
  EXPECT_EQ(taken, SerialFrameDecoder::kMaxPending);
}

}  // namespace
}  // namespace vornix::sim
