// Both firmware transfers, each driven by a minimal driver written here from
// the protocol, so the received image and the servo's checks are proven.
#include <gtest/gtest.h>

#include "sim/checksums.h"
#include "tests/sim/servo_test_support.h"

namespace vornix::sim::test {
namespace {

using B = std::vector<uint8_t>;

B TestImage(size_t size) {
  B image(size);
  // 7 * i alone repeats every 256 bytes. Adding i >> 8 makes each such stretch differ from the
  // next (byte 0 is 0, byte 256 is 1), so data stored at the wrong offset shows in a comparison.
  for (size_t i = 0; i < size; ++i) image[i] = uint8_t(i * 7 + (i >> 8));
  return image;
}

CanFrame Frame(uint32_t id, uint8_t format, const B& bytes) {
  CanFrame f = CanFrame::Make(id, format, {});
  f.length = uint8_t(bytes.size());
  std::copy(bytes.begin(), bytes.end(), f.data.begin());
  return f;
}

// Low byte first, as both transfers send their sizes: 2048 becomes 00 08 00 00.
B Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST(Checksums, WorkedValues) {
  const B ones(2048, 0xFF);
  // The tests below compute the CRCs they send and expect with these same functions, so fixed
  // values are needed here to tie them to the protocol.
  EXPECT_EQ(ImageCrc32(ones.data(), ones.size()), 0x01745503u);
  EXPECT_EQ(BlockCrc16(ones.data(), ones.size()), 0x3F00u);
  const std::string check = "123456789";  // the CRC-16/MODBUS check value
  EXPECT_EQ(BlockCrc16(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x4B37u);
}

// --- Standard-frame transfer ---

struct CommandDriver {
  HandDrivenServo& bench;
  // The frame size offered to the servo. Start lowers it to the servo's own limit and does not
  // raise it.
  uint8_t chunk = 64;
  // Goes out as 0 in the first start and is then replaced by the one in the answer, which a
  // repeated start sends back.
  uint16_t session = 0;

  CanFrame Ask(const B& bytes) {
    // Asks for the ID anew each time. When no answer comes, the failure is recorded and the caller
    // gets a default frame, so nothing indexes an empty list.
    const auto replies = bench.Send(Frame(bench.servo->Id(), kStandardFormat, bytes));
    EXPECT_EQ(replies.size(), 1u) << "opcode " << int(bytes[0]);
    return replies.empty() ? CanFrame{} : replies[0];
  }
  uint8_t Start(uint32_t size) {
    B start{0xF1};
    const B s = Le32(size);
    start.insert(start.end(), s.begin(), s.end());
    // With the opcode and four size bytes this makes eight bytes, so the start fits a classic
    // frame too.
    start.insert(start.end(), {uint8_t(session), uint8_t(session >> 8), chunk});
    const CanFrame reply = Ask(start);
    EXPECT_EQ(reply.length, 5);
    session = uint16_t(reply.data[2] | reply.data[3] << 8);
    chunk = std::min(chunk, reply.data[4]);
    return reply.data[1];
  }
  // Sends the image; false when an acknowledgement does not name the next offset.
  bool Send(const B& image) {
    // Four bytes of each frame go to the opcode and the 24-bit offset: 64 leaves 60, 8 leaves 4.
    // The chunk must be larger than 4, or the loop below would not advance.
    const uint32_t payload = chunk - 4u;
    for (uint32_t pos = 0; pos < image.size(); pos += payload) {
      B data{0xF2, uint8_t(pos), uint8_t(pos >> 8), uint8_t(pos >> 16)};
      // The last frame is filled up with FF to full length. For 4096 bytes in steps of 60 it
      // starts at 4080 and holds 16 image bytes and 44 of padding.
      for (uint32_t i = 0; i < payload; ++i) data.push_back(pos + i < image.size() ? image[pos + i] : 0xFF);
      const CanFrame ack = Ask(data);
      const uint32_t next = ack.data[1] | ack.data[2] << 8 | ack.data[3] << 16;
      // The padding counts in the acknowledgement: after that last frame the servo names 4140, not
      // 4096.
      if (ack.length != 4 || ack.data[0] != 0xF2 || next != pos + payload) return false;
    }
    return true;
  }
  CanFrame Verify(uint32_t crc) {
    B verify{0xF3};
    const B c = Le32(crc);
    verify.insert(verify.end(), c.begin(), c.end());
    return Ask(verify);
  }
};

TEST(CommandUpgrade, FullTransferKeepsTheImageAndVerifiesItsCrc) {
  struct Case {
    int maxFrameData;
    size_t size;
    uint8_t chunk;
  } cases[] = {{64, 4096, 64}, {64, 6144, 40}, {8, 2048, 8}};
  // The three cases are a CAN FD link at full chunk size, the same link with a servo that allows
  // just 40 bytes, and a classic link with 4 image bytes a frame. A start that is accepted answers
  // 5.
  for (const auto& c : cases) {
    ServoConfig config;
    config.chunkLimit = c.chunk;
    HandDrivenServo bench(config, c.maxFrameData);
    CommandDriver driver{bench};
    const B image = TestImage(c.size);
    ASSERT_EQ(driver.Start(uint32_t(c.size)), 5);
    EXPECT_EQ(driver.chunk, c.chunk);
    ASSERT_TRUE(driver.Send(image));
    // Equal in size as well as content, so the padding of the last frame was not kept.
    EXPECT_EQ(bench.servo->CommandUpgrade().Image(), image);
    const uint32_t crc = ImageCrc32(image.data(), image.size());
    const CanFrame answer = driver.Verify(crc);
    ASSERT_EQ(answer.length, 6);
    EXPECT_EQ(Bytes(answer), (B{0xF3, 0x00, uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)}));
    // Asked with another CRC, the servo still answers with its own, refusing.
    const CanFrame wrong = driver.Verify(crc ^ 0x10);
    EXPECT_EQ(wrong.data[1], 1);
    EXPECT_EQ(B(wrong.data.begin() + 2, wrong.data.begin() + 6), Le32(crc));
  }
}

TEST(CommandUpgrade, FaultsShowInTheStartAndVerifyAnswers) {
  const B image = TestImage(2048);
  const uint32_t crc = ImageCrc32(image.data(), image.size());
  ServoConfig busy;
  // The count is used up by starts: the first two answer 1 and the third is accepted, with no new
  // servo in between.
  busy.faults.startBusyCount = 2;
  {
    HandDrivenServo bench(busy, 64);
    CommandDriver driver{bench};
    EXPECT_EQ(driver.Start(2048), 1);
    EXPECT_EQ(driver.Start(2048), 1);
    EXPECT_EQ(driver.Start(2048), 5);
  }
  struct Case {
    bool wrongCrc, hardware;
    uint8_t status;
    bool crcMatches;
  } cases[] = {{true, false, 0, false}, {false, true, 2, true}};
  // The two faults show in different bytes. A wrong CRC comes with status 0, so it can be seen
  // just by comparing the CRC itself, while a hardware refusal has status 2 beside the correct
  // CRC.
  for (const auto& c : cases) {
    ServoConfig config;
    config.faults.wrongVerifyCrc = c.wrongCrc;
    config.faults.hardwareRefusal = c.hardware;
    HandDrivenServo bench(config, 64);
    CommandDriver driver{bench};
    ASSERT_EQ(driver.Start(2048), 5);
    ASSERT_TRUE(driver.Send(image));
    const CanFrame answer = driver.Verify(crc);
    EXPECT_EQ(answer.data[1], c.status);
    EXPECT_EQ(B(answer.data.begin() + 2, answer.data.begin() + 6) == Le32(crc), c.crcMatches);
  }
}

TEST(CommandUpgrade, OutOfOrderAndOversizedDataAreNotTaken) {
  HandDrivenServo bench({}, 64);
  EXPECT_TRUE(bench.Send(Frame(1, kStandardFormat, {0xF2, 0, 0, 0, 1, 2, 3, 4})).empty()) << "no session yet";
  CommandDriver driver{bench};
  // The refused start must not block the next one, which is accepted with a size that fits.
  EXPECT_EQ(driver.Start(uint32_t(2u << 20)), 3) << "larger than the servo takes";
  ASSERT_EQ(driver.Start(2048), 5);
  EXPECT_TRUE(bench.Send(Frame(1, kStandardFormat, {0xF2, 60, 0, 0, 1, 2, 3, 4})).empty()) << "skips offset 0";
  B data{0xF2, 0, 0, 0};
  // Keeps the four header bytes and adds 60 of 0x11, a value that tells this first frame from the
  // image sent after it.
  data.resize(64, 0x11);
  ASSERT_EQ(bench.Send(Frame(1, kStandardFormat, data)).size(), 1u);
  // A repeat of the frame just taken is acknowledged again, not stored twice.
  const auto again = bench.Send(Frame(1, kStandardFormat, data));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].data[1], 60);
  EXPECT_EQ(bench.servo->CommandUpgrade().Received(), 60u);
  // The rest of the image; its last frame reaches past the announced end.
  const B image = TestImage(2048);
  // Carries on at 60, behind the frame of 0x11. The last round starts at 2040, with 8 image bytes
  // and 52 of 0xEE that must not reach the image.
  for (uint32_t pos = 60; pos < 2048; pos += 60) {
    B frame{0xF2, uint8_t(pos), uint8_t(pos >> 8), 0};
    for (uint32_t i = 0; i < 60; ++i) frame.push_back(pos + i < 2048 ? image[pos + i] : 0xEE);
    ASSERT_EQ(bench.Send(Frame(1, kStandardFormat, frame)).size(), 1u) << pos;
  }
  // 0x0834 is 2100, the very offset that follows the last frame (2040 + 60). The order is right,
  // so the silence comes from the end of the image.
  EXPECT_TRUE(bench.Send(Frame(1, kStandardFormat, {0xF2, 0x34, 0x08, 0, 1, 2, 3, 4})).empty()) << "past the end";
  const B& kept = bench.servo->CommandUpgrade().Image();
  ASSERT_EQ(kept.size(), 2048u);
  EXPECT_TRUE(std::equal(kept.begin(), kept.begin() + 60, B(60, 0x11).begin()));
  EXPECT_TRUE(std::equal(kept.begin() + 60, kept.end(), image.begin() + 60));
}

// --- Register-frame transfer ---

struct BlockDriver {
  HandDrivenServo& bench;

  // All steps write register 0xF1 and differ in the sub: 1 starts, 2 announces a block, 3
  // verifies, and 4 and 5 follow once the verify has passed.
  std::vector<CanFrame> Control(uint8_t sub, const B& data) {
    return bench.Send(Frame(RegisterIdentifier(bench.servo->Id(), true, 0xF1, sub), kExtendedFormat, data));
  }
  // The status of the answer with reg 0xF2 and the sub asked; -1 when none came.
  static int Status(const std::vector<CanFrame>& replies, uint8_t sub) {
    // Answers come from register 0xF2, not the 0xF1 that was written, and repeat the sub. Matching
    // both keeps the answer to another step from being taken for this one.
    for (const CanFrame& r : replies)
      if (r.format == kExtendedFormat && ((r.Identifier() >> 16) & 0xFF) == 0xF2 && (r.Identifier() >> 24) == sub)
        return r.data[0];
    return -1;
  }
  int Start(uint32_t size, uint16_t blocks) {
    B data = Le32(size);
    data.insert(data.end(), {uint8_t(blocks), uint8_t(blocks >> 8)});
    // Size and block count take six bytes; zeros fill the frame up to 16.
    data.resize(16, 0);
    return Status(Control(1, data), 1);
  }
  // Announces the block with its index and CRC, then sends it as 32 frames of 64 bytes, so the
  // link must carry 64. crcError is mixed into the announced CRC alone and leaves the data intact.
  int Block(const B& image, uint16_t index, int crcError = 0) {
    const uint8_t* block = image.data() + size_t(index) * 2048;
    const uint16_t crc = uint16_t(BlockCrc16(block, 2048) ^ crcError);
    EXPECT_TRUE(Control(2, {uint8_t(index), uint8_t(index >> 8), uint8_t(crc), uint8_t(crc >> 8)}).empty());
    std::vector<CanFrame> replies;
    for (int k = 0; k < 32; ++k) {
      replies = bench.Send(Frame(RegisterIdentifier(bench.servo->Id(), true, 0xF0, 0), kExtendedFormat,
                                 B(block + 64 * k, block + 64 * k + 64)));
      // The status belongs to the whole block, so an answer before the 32nd frame would be wrong.
      if (k < 31) {
        EXPECT_TRUE(replies.empty());
      }
    }
    return Status(replies, 2);
  }
};

TEST(BlockUpgrade, FullTransferWithARefusedBlockSentAgain) {
  ServoConfig config;
  // This is the index of the block to refuse, not a count: block 1 fails the first time and passes
  // when sent again.
  config.faults.refuseBlockOnce = 1;
  HandDrivenServo bench(config, 64);
  BlockDriver driver{bench};
  const B image = TestImage(3 * 2048);
  ASSERT_EQ(driver.Start(3 * 2048, 3), 0);
  EXPECT_EQ(driver.Block(image, 0), 0);
  EXPECT_EQ(driver.Block(image, 1), 1) << "refused once";
  EXPECT_EQ(driver.Block(image, 1), 0);
  EXPECT_EQ(driver.Block(image, 2, 0x0001), 1) << "header CRC does not match the data";
  // Block 2 has just been refused, so the image is still incomplete. The early verify must not end
  // the transfer, since the block is accepted afterwards.
  EXPECT_EQ(driver.Status(driver.Control(3, {0, 0, 0, 0}), 3), 1) << "verify before the last block";
  EXPECT_EQ(driver.Block(image, 2), 0);
  EXPECT_EQ(driver.Status(driver.Control(3, {0, 0, 0, 0}), 3), 0);
  EXPECT_EQ(driver.Status(driver.Control(4, {0xD0, 0x07, 0, 0}), 4), 0);
  EXPECT_EQ(driver.Status(driver.Control(5, {0, 0, 0, 0}), 5), 0);
  EXPECT_EQ(bench.servo->BlockUpgrade().Image(), image);
  EXPECT_TRUE(bench.servo->BlockUpgrade().Installed());
}

TEST(BlockUpgrade, StartAnswers) {
  struct Case {
    int refuse, busy;
    uint32_t size;
    uint16_t blocks;
    std::vector<int> statuses;
  } cases[] = {
      {0, 0, 2048, 1, {0}},        {2, 0, 2048, 1, {2, 2}},
      {0, 2, 2048, 1, {4, 4, 0}},  {0, 0, 2048, 2, {1}},  // block count does not match the size
      {0, 0, 1000, 0, {1}},                               // not whole blocks
      {0, 0, 4u << 20, 2048, {1}},                        // larger than the servo takes
  };
  // A set refusal status answers every start, while the busy count runs down: 4, 4, then 0. In the
  // last two cases the count fits the size (1000 / 2048 is 0, 4 MiB is 2048 blocks), so the
  // refusal comes from the remainder and from the limit.
  for (const auto& c : cases) {
    ServoConfig config;
    config.faults.startRefuseStatus = c.refuse;
    config.faults.startBusyCount = c.busy;
    HandDrivenServo bench(config, 64);
    BlockDriver driver{bench};
    for (int expected : c.statuses) EXPECT_EQ(driver.Start(c.size, c.blocks), expected) << c.size;
  }
}

TEST(BlockUpgrade, VerifyFaults) {
  struct Case {
    bool wrongCrc, hardware;
    int status;
  } cases[] = {{true, false, 1}, {false, true, 2}};
  // Here a wrong CRC shows in the status itself, as 1, unlike the standard-frame transfer, which
  // reports 0 and leaves the comparison to the tool.
  for (const auto& c : cases) {
    ServoConfig config;
    config.faults.wrongVerifyCrc = c.wrongCrc;
    config.faults.hardwareRefusal = c.hardware;
    HandDrivenServo bench(config, 64);
    BlockDriver driver{bench};
    const B image = TestImage(2048);
    ASSERT_EQ(driver.Start(2048, 1), 0);
    ASSERT_EQ(driver.Block(image, 0), 0);
    EXPECT_EQ(driver.Status(driver.Control(3, {0, 0, 0, 0}), 3), c.status);
  }
}

}  // namespace
}  // namespace vornix::sim::test
