// Both transfer threads against a bench servo that answers at once; the
// time limits are waited out on a clock that runs faster than real time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "ops/upgrade_result.h"
#include "servo/commands.h"
#include "servo/frames.h"
#include "servo/register_id.h"
#include "tests/upgrade/servo_double.h"
#include "upgrade/image_crc.h"
#include "upgrade/upgrade_transfer.h"

namespace vornix {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kServo = 5;

UpgradeImage TestImage(size_t size) {
  UpgradeImage image;
  image.bytes.resize(size);
  for (size_t i = 0; i < size; ++i) image.bytes[i] = uint8_t(i * 31 + i / 256);
  image.size = size;
  image.crc = ImageCrc32(image.bytes.data(), size);
  return image;
}

sim::ServoConfig Servo(int id = kServo) {
  sim::ServoConfig config;
  config.id = config.factoryId = uint8_t(id);
  return config;
}

uint32_t Offset(const CanFrame& f) { return f.data[1] | f.data[2] << 8 | f.data[3] << 16; }
RegisterId Register(const CanFrame& f) { return RegisterId::FromValue(f.Identifier()); }

struct Outcome {
  bool finished = false, success = false;
  uint8_t progress = 0;
  std::string text;
};

struct TransferBench {
  explicit TransferBench(sim::ServoConfig config = Servo()) {
    servo = std::make_shared<ServoDouble>(bus, std::move(config));
    bus.SetAdapter(servo);
  }
  Outcome Run(TransferProtocol protocol, UpgradeImage image, int clockSpeedUp = 1, int target = kServo) {
    transfer.SetClock(OpClock(clockSpeedUp));
    EXPECT_TRUE(transfer.Start(protocol, target, std::move(image)));
    return Wait();
  }
  Outcome Wait() {
    // Generous: a transfer on the real clock takes its 10 s limit, longer on a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!transfer.State().finished && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Outcome o{transfer.State().finished, transfer.State().success, transfer.State().progress, {}};
    o.text = UpgradeResultText(o.success, transfer.State().verifying, o.progress, transfer.State().sendRefused);
    transfer.Join();
    return o;
  }
  std::vector<CanFrame> SentWithOpcode(uint8_t op) {
    std::vector<CanFrame> out;
    for (const CanFrame& f : servo->Sent())
      if (f.format == kStandardFormat && f.data[0] == op) out.push_back(f);
    return out;
  }
  std::vector<CanFrame> SentRegister(uint8_t reg, int sub = -1) {
    std::vector<CanFrame> out;
    for (const CanFrame& f : servo->Sent())
      if (f.format == kExtendedFormat && Register(f).reg == reg && (sub < 0 || Register(f).sub == sub))
        out.push_back(f);
    return out;
  }

  FrameBus bus;
  std::shared_ptr<ServoDouble> servo;
  UpgradeTransfer transfer{bus};
};

// Answers of one opcode (command frames) pass through `change`.
ServoDouble::AnswerFilter ChangeOpcode(uint8_t op, std::function<std::vector<CanFrame>(CanFrame)> change) {
  return [op, change](const CanFrame& f) {
    return f.format == kStandardFormat && f.data[0] == op ? change(f) : std::vector<CanFrame>{f};
  };
}
// Answers of one register-frame sub pass through `change`.
ServoDouble::AnswerFilter ChangeSub(uint8_t sub, std::function<std::vector<CanFrame>(CanFrame)> change) {
  return [sub, change](const CanFrame& f) {
    return f.format == kExtendedFormat && Register(f).sub == sub ? change(f) : std::vector<CanFrame>{f};
  };
}

TEST(CommandTransfer, UpgradesTheServoWithFramesAtEveryPayloadOffset) {
  TransferBench bench;
  const UpgradeImage image = TestImage(2048);
  const Outcome o = bench.Run(TransferProtocol::CommandFrames, image);
  ASSERT_TRUE(o.finished);
  EXPECT_TRUE(o.success);
  EXPECT_EQ(o.progress, 100);
  EXPECT_EQ(o.text, "升级成功！");
  EXPECT_EQ(bench.servo->CommandImage(), image.bytes);

  const auto start = bench.SentWithOpcode(opcode::kUpgradeStart);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(Bytes(start[0].data.begin(), start[0].data.begin() + start[0].length),
            (Bytes{0xF1, 0x00, 0x08, 0x00, 0x00, 0x00, 64}));
  const auto data = bench.SentWithOpcode(opcode::kUpgradeData);
  ASSERT_EQ(data.size(), 35u) << "every frame exactly once";
  for (size_t i = 0; i < data.size(); ++i) {
    EXPECT_EQ(Offset(data[i]), i * 60);
    EXPECT_EQ(data[i].length, 64);
    EXPECT_EQ(data[i].id[0], kServo);
  }
  // The last frame keeps its full length: 8 image bytes, then padding.
  EXPECT_EQ(data.back().data[4 + 7], image.bytes[2047]);
  EXPECT_EQ(data.back().data[4 + 8], 0xFF);
  const auto verify = bench.SentWithOpcode(opcode::kUpgradeVerify);
  ASSERT_EQ(verify.size(), 1u);
  EXPECT_EQ(verify[0].length, 5);
  EXPECT_EQ(verify[0].data[1] | verify[0].data[2] << 8 | verify[0].data[3] << 16 | uint32_t(verify[0].data[4]) << 24,
            image.crc);
}

TEST(CommandTransfer, TakesTheChunkLimitTheServoOffersOnlyWhenSmaller) {
  const struct { uint8_t offered, used; } cases[] = {{40, 40}, {64, 64}, {80, 64}, {5, 5}};
  for (const auto& c : cases) {
    TransferBench bench;
    bench.servo->SetFilter(ChangeOpcode(opcode::kUpgradeStart, [&](CanFrame f) {
      f.data[4] = c.offered;
      return std::vector<CanFrame>{f};
    }));
    const UpgradeImage image = TestImage(2048);
    const Outcome o = bench.Run(TransferProtocol::CommandFrames, image);
    EXPECT_TRUE(o.success) << int(c.offered);
    EXPECT_EQ(bench.servo->CommandImage(), image.bytes);
    const auto data = bench.SentWithOpcode(opcode::kUpgradeData);
    const uint32_t payload = c.used - 4u;
    ASSERT_EQ(data.size(), (2048 + payload - 1) / payload) << int(c.offered);
    for (const CanFrame& f : data) EXPECT_EQ(f.length, c.used);
  }
}

TEST(CommandTransfer, ChunkLimitWithoutRoomForImageBytesEndsWithoutData) {
  TransferBench bench;
  bench.servo->SetFilter(ChangeOpcode(opcode::kUpgradeStart, [](CanFrame f) {
    f.data[1] = 5;  // accepted, but frames of 4 bytes carry no image bytes
    f.data[4] = 4;
    return std::vector<CanFrame>{f};
  }));
  const Outcome o = bench.Run(TransferProtocol::CommandFrames, TestImage(2048));
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.text, "设备无响应！");
  EXPECT_TRUE(bench.SentWithOpcode(opcode::kUpgradeData).empty());
}

TEST(CommandTransfer, BusyServoIsAskedAgainWithItsEchoedBytes) {
  sim::ServoConfig config = Servo();
  config.faults.startBusyCount = 2;
  TransferBench bench(config);
  const UpgradeImage image = TestImage(4096);
  // Ten times real time: the two 2 s busy pauses take 0.4 s, and the 10 s
  // limits stay a second of real time, room for a loaded machine's stalls.
  const Outcome o = bench.Run(TransferProtocol::CommandFrames, image, 10);
  EXPECT_TRUE(o.success);
  EXPECT_EQ(bench.servo->CommandImage(), image.bytes);
  const auto starts = bench.SentWithOpcode(opcode::kUpgradeStart);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].data[4], 0x00);
  EXPECT_EQ(starts[0].data[5], 0x00);
  // Bytes 4 and 5 echo the two bytes of the previous answer, so they differ from the first start.
  EXPECT_NE(starts[1].data[4] | starts[1].data[5] << 8, 0);
  EXPECT_NE(starts[2].data[4] | starts[2].data[5] << 8, starts[1].data[4] | starts[1].data[5] << 8);
}

TEST(CommandTransfer, VerificationOutcomes) {
  const struct {
    const char* name;
    bool wrongCrc, hardware;
    bool success;
    uint8_t progress;
    const char* text;
    size_t verifyFrames;
  } cases[] = {
      {"right CRC, status 1 every time", false, true, false, 100, "固件硬件版本不正确！", 5},
      {"wrong CRC in the answer", true, false, false, 99, "CRC校验错！", 5},
  };
  for (const auto& c : cases) {
    sim::ServoConfig config = Servo();
    config.faults.wrongVerifyCrc = c.wrongCrc;
    config.faults.hardwareRefusal = c.hardware;
    TransferBench bench(config);
    const Outcome o = bench.Run(TransferProtocol::CommandFrames, TestImage(2048));
    EXPECT_EQ(o.success, c.success) << c.name;
    EXPECT_EQ(o.progress, c.progress) << c.name;
    EXPECT_EQ(o.text, c.text) << c.name;
    EXPECT_EQ(bench.SentWithOpcode(opcode::kUpgradeVerify).size(), c.verifyFrames) << c.name;
  }
}

TEST(CommandTransfer, AcknowledgementFaults) {
  const UpgradeImage image = TestImage(4096);
  {
    // Every acknowledgement twice: the copies are skipped, nothing is sent twice.
    TransferBench bench;
    bench.servo->SetFilter(ChangeOpcode(opcode::kUpgradeData, [](CanFrame f) { return std::vector<CanFrame>{f, f}; }));
    const Outcome o = bench.Run(TransferProtocol::CommandFrames, image);
    EXPECT_TRUE(o.success);
    EXPECT_EQ(bench.servo->CommandImage(), image.bytes);
    EXPECT_EQ(bench.SentWithOpcode(opcode::kUpgradeData).size(), (4096 + 59) / 60u);
  }
  {
    // One lost acknowledgement: nothing is resent, the data phase ends after 10 s of silence.
    TransferBench bench;
    int acks = 0;
    bench.servo->SetFilter(ChangeOpcode(opcode::kUpgradeData, [&](CanFrame f) {
      return ++acks == 20 ? std::vector<CanFrame>{} : std::vector<CanFrame>{f};
    }));
    const Outcome o = bench.Run(TransferProtocol::CommandFrames, image, 20);
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.progress, 19 * 60 * 100 / 4096);
    EXPECT_EQ(o.text, "设备无响应！");
    EXPECT_EQ(bench.SentWithOpcode(opcode::kUpgradeData).size(), 20u);
    EXPECT_TRUE(bench.SentWithOpcode(opcode::kUpgradeVerify).empty());
  }
  {
    // An acknowledgement naming another offset does not move the transfer on.
    TransferBench bench;
    bench.servo->SetFilter(ChangeOpcode(opcode::kUpgradeData, [](CanFrame f) {
      f.data[1] ^= 1;
      return std::vector<CanFrame>{f};
    }));
    const Outcome o = bench.Run(TransferProtocol::CommandFrames, image, 20);
    EXPECT_EQ(o.text, "设备无响应！");
    EXPECT_EQ(bench.SentWithOpcode(opcode::kUpgradeData).size(), 1u);
  }
}

TEST(CommandTransfer, SilentOrUnmatchedServoTimesOutInTheStartHandshake) {
  sim::ServoConfig silent = Servo();
  silent.faults.silent = true;
  for (int target : {kServo, kServo + 1}) {
    TransferBench bench(silent);
    const Outcome o = bench.Run(TransferProtocol::CommandFrames, TestImage(2048), 20, target);
    EXPECT_TRUE(o.finished);
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.progress, 0);
    EXPECT_EQ(o.text, "设备无响应！");
    // A start again and again, never more often than every 4 ms of real time
    // (80 ms on this clock) for 10 s; on a loaded machine fewer.
    const size_t starts = bench.SentWithOpcode(opcode::kUpgradeStart).size();
    EXPECT_GE(starts, 2u);
    EXPECT_LE(starts, 10'000u / 80 + 1);
  }
}

TEST(CommandTransfer, ImageTooLargeForThreeByteOffsetsIsNotSent) {
  TransferBench bench;
  UpgradeImage image;
  image.size = (16u << 20) + 2048;
  image.bytes.assign(image.size, 0xFF);
  const Outcome o = bench.Run(TransferProtocol::CommandFrames, std::move(image));
  EXPECT_FALSE(o.success);
  EXPECT_TRUE(bench.servo->Sent().empty());
}

TEST(RegisterTransfer, UpgradesTheServoBlockByBlock) {
  TransferBench bench;
  UpgradeImage image = TestImage(4096);
  std::fill(image.bytes.begin(), image.bytes.begin() + 2048, 0xFF);  // block 0: CRC-16 0x3F00
  image.crc = ImageCrc32(image.bytes.data(), image.size);
  // The clock runs 20 times faster only to shorten the 2 s pause after step 4.
  const Outcome o = bench.Run(TransferProtocol::RegisterFrames, image, 20);
  ASSERT_TRUE(o.finished);
  EXPECT_TRUE(o.success);
  EXPECT_EQ(o.progress, 100);
  EXPECT_EQ(o.text, "升级成功！");
  EXPECT_EQ(bench.servo->BlockImage(), image.bytes);

  const std::vector<CanFrame> sent = bench.servo->Sent();
  ASSERT_EQ(sent.size(), 1u + 2 * 33 + 3);
  for (const CanFrame& f : sent) {
    EXPECT_EQ(f.format, kExtendedFormat);
    EXPECT_EQ(Register(f).servo, kServo);
    EXPECT_TRUE(Register(f).write);
    EXPECT_TRUE(f.Identifier() & 0x100);
  }
  EXPECT_EQ(Register(sent[0]).sub, 1);
  EXPECT_EQ(Bytes(sent[0].data.begin(), sent[0].data.begin() + sent[0].length),
            (Bytes{0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (int block = 0; block < 2; ++block) {
    const CanFrame& header = sent[1 + block * 33];
    EXPECT_EQ(Register(header).reg, 0xF1);
    EXPECT_EQ(Register(header).sub, 2);
    EXPECT_EQ(header.length, 4);
    EXPECT_EQ(header.data[0], block);
    const uint16_t crc = BlockCrc16(image.bytes.data() + block * 2048, 2048);
    EXPECT_EQ(header.data[2] | header.data[3] << 8, crc);
    for (int i = 0; i < 32; ++i) {
      const CanFrame& data = sent[2 + block * 33 + i];
      EXPECT_EQ(Register(data).reg, 0xF0);
      EXPECT_EQ(data.length, 64);
      EXPECT_TRUE(std::equal(data.data.begin(), data.data.end(), image.bytes.begin() + block * 2048 + i * 64));
    }
  }
  EXPECT_EQ(sent[1].data[2], 0x00);
  EXPECT_EQ(sent[1].data[3], 0x3F);
  EXPECT_EQ(Register(sent[67]).sub, 3);
  EXPECT_EQ(Register(sent[68]).sub, 4);
  EXPECT_EQ(Bytes(sent[68].data.begin(), sent[68].data.begin() + 4), (Bytes{0xD0, 0x07, 0x00, 0x00}));
  EXPECT_EQ(Register(sent[69]).sub, 5);
}

TEST(RegisterTransfer, RefusedBlockIsSentAgainHeaderFirst) {
  sim::ServoConfig config = Servo();
  config.faults.refuseBlockOnce = 1;
  TransferBench bench(config);
  const UpgradeImage image = TestImage(4096);
  const Outcome o = bench.Run(TransferProtocol::RegisterFrames, image, 20);
  EXPECT_TRUE(o.success);
  EXPECT_EQ(bench.servo->BlockImage(), image.bytes);
  const auto headers = bench.SentRegister(0xF1, 2);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].data[0], 0);
  EXPECT_EQ(headers[1].data[0], 1);
  EXPECT_EQ(headers[2].data[0], 1);
  EXPECT_EQ(bench.SentRegister(0xF0).size(), 3 * 32u);
}

TEST(RegisterTransfer, StartAnswers) {
  const struct {
    int refuse, busy;
    bool success;
    size_t starts;
  } cases[] = {{1, 0, false, 1}, {2, 0, false, 1}, {3, 0, false, 1}, {0, 1, true, 2}};
  for (const auto& c : cases) {
    sim::ServoConfig config = Servo();
    config.faults.startRefuseStatus = c.refuse;
    config.faults.startBusyCount = c.busy;
    TransferBench bench(config);
    // At ten times real time a busy pause is short and the limits still leave a loaded machine room.
    const Outcome o = bench.Run(TransferProtocol::RegisterFrames, TestImage(2048), 10);
    EXPECT_EQ(o.success, c.success) << c.refuse;
    EXPECT_EQ(bench.SentRegister(0xF1, 1).size(), c.starts) << c.refuse;
    if (!c.success) {
      EXPECT_EQ(o.progress, 0);
      EXPECT_EQ(o.text, "设备无响应！");
      EXPECT_TRUE(bench.SentRegister(0xF0).empty());
    }
  }
}

TEST(RegisterTransfer, ClosingStepOutcomes) {
  const auto refuse = [](CanFrame f) {
    f.data[0] = 1;
    return std::vector<CanFrame>{f};
  };
  const auto drop = [](CanFrame) { return std::vector<CanFrame>{}; };
  const struct {
    const char* name;
    uint8_t sub;
    std::function<std::vector<CanFrame>(CanFrame)> change;
    bool success;
    const char* text;
    size_t verifies, step4s, step5s;
  } cases[] = {
      {"verification refused", 3, refuse, false, "CRC校验错！", 1, 0, 0},
      {"verification unanswered", 3, drop, false, "CRC校验错！", 5, 1, 1},
      {"step 4 refused", 4, refuse, true, "升级成功！", 1, 1, 0},
      {"step 5 unanswered", 5, drop, true, "升级成功！", 1, 1, 5},
  };
  for (const auto& c : cases) {
    TransferBench bench;
    bench.servo->SetFilter(ChangeSub(c.sub, c.change));
    const Outcome o = bench.Run(TransferProtocol::RegisterFrames, TestImage(2048), 20);
    EXPECT_EQ(o.success, c.success) << c.name;
    EXPECT_EQ(o.text, c.text) << c.name;
    EXPECT_EQ(bench.SentRegister(0xF1, 3).size(), c.verifies) << c.name;
    EXPECT_EQ(bench.SentRegister(0xF1, 4).size(), c.step4s) << c.name;
    EXPECT_EQ(bench.SentRegister(0xF1, 5).size(), c.step5s) << c.name;
  }
}

// Only a block's answer ends the wait for it. Here the servo's refusal of
// block 0 is lost and a late answer to the start (sent again by a tool that
// waited too little) comes in its place: the block goes again after its 2 s.
// Taken for the block's answer, that frame used to send block 1, which the
// servo refused as out of turn until the 30 s limit.
TEST(RegisterTransfer, OnlyABlocksAnswerEndsTheWaitForIt) {
  sim::ServoConfig config = Servo();
  config.faults.refuseBlockOnce = 0;
  TransferBench bench(config);
  bool firstBlockAnswer = true;
  bench.servo->SetFilter(ChangeSub(2, [&](CanFrame f) {
    if (!std::exchange(firstBlockAnswer, false)) return std::vector<CanFrame>{f};
    RegisterId startAnswer = Register(f);
    startAnswer.sub = 1;
    f.data[0] = 0;  // accepted
    return std::vector<CanFrame>{RegisterFrame(startAnswer, std::span<const uint8_t>(f.data.data(), f.length))};
  }));
  const Outcome o = bench.Run(TransferProtocol::RegisterFrames, TestImage(4096), 10);
  EXPECT_TRUE(o.success) << o.text;
  EXPECT_EQ(bench.servo->BlockImage(), TestImage(4096).bytes);
  const auto headers = bench.SentRegister(0xF1, 2);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].data[0], 0);
  EXPECT_EQ(headers[1].data[0], 0) << "block 0 again, not block 1";
  EXPECT_EQ(headers[2].data[0], 1);
}

TEST(RegisterTransfer, SilenceAfterTheStartResendsTheBlockUntilThe30sLimit) {
  TransferBench bench;
  bench.servo->SetFilter(ChangeSub(2, [](CanFrame) { return std::vector<CanFrame>{}; }));
  // A block's frames are paced in real time (a millisecond each, longer on a
  // loaded machine): at ten times real time the 30 s leave room for resends.
  const Outcome o = bench.Run(TransferProtocol::RegisterFrames, TestImage(4096), 10);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.progress, 0);
  EXPECT_EQ(o.text, "设备无响应！");
  const auto headers = bench.SentRegister(0xF1, 2);
  EXPECT_GE(headers.size(), 2u);
  for (const CanFrame& h : headers) EXPECT_EQ(h.data[0], 0) << "block 0 again and again";
  EXPECT_TRUE(bench.SentRegister(0xF1, 3).empty());
}

// Fault pinned: the outcome was read from the progress alone, and the block
// phase stands at 99 % in its last block, so a servo that fell silent there
// was reported "CRC校验错！" although no verification ever ran.
TEST(RegisterTransfer, SilenceInTheLastBlockIsNoAnswerNotACrcFailure) {
  sim::ServoConfig config = Servo();
  config.faults.silentAfterBytes = 99 * 2048;
  TransferBench bench(config);
  const Outcome o = bench.Run(TransferProtocol::RegisterFrames, TestImage(100 * 2048), 10);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.progress, 99) << "the bar keeps its last percentage";
  EXPECT_EQ(o.text, "设备无响应！");
  EXPECT_TRUE(bench.SentRegister(0xF1, 3).empty()) << "no verification was asked for";
}

TEST(RegisterTransfer, TargetAbove127IsNeverMatched) {
  TransferBench bench(Servo(200));
  const Outcome o = bench.Run(TransferProtocol::RegisterFrames, TestImage(2048), 100, 200);
  EXPECT_FALSE(o.success);
  EXPECT_EQ(o.progress, 0);
  EXPECT_GE(bench.SentRegister(0xF1, 1).size(), 2u) << "starts again and again for the whole 10 s";
  EXPECT_TRUE(bench.SentRegister(0xF0).empty());
}

// An adapter that stops taking frames part way: the transfer ends at the
// first refused frame, offers no other, and never reports success, even when
// only a closing step after the verification was refused. It used to send on
// into the servo's silence and end by its own time limits.
TEST(UpgradeTransferRefusal, EndsAtTheFirstFrameTheAdapterRefuses) {
  const struct {
    const char* name;
    TransferProtocol protocol;
    size_t taken;  // frames the adapter takes before it refuses
    uint8_t progressAtMost;
  } cases[] = {
      {"command frames: the start", TransferProtocol::CommandFrames, 0, 0},
      {"command frames: a data frame", TransferProtocol::CommandFrames, 1 + 10, 50},
      {"command frames: the verification", TransferProtocol::CommandFrames, 1 + 35, 99},
      {"register frames: the start", TransferProtocol::RegisterFrames, 0, 0},
      {"register frames: a block's data frame", TransferProtocol::RegisterFrames, 1 + 33 + 20, 50},
      {"register frames: the next block's header", TransferProtocol::RegisterFrames, 1 + 33, 50},
      {"register frames: the verification", TransferProtocol::RegisterFrames, 1 + 2 * 33, 99},
      {"register frames: step 5", TransferProtocol::RegisterFrames, 1 + 2 * 33 + 2, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransferBench bench;
    bench.servo->TakeAtMost(c.taken);
    // The fast clock keeps a transfer that ran on to its time limits short.
    const Outcome o =
        bench.Run(c.protocol, TestImage(4096 - (c.protocol == TransferProtocol::CommandFrames) * 2048), 100);
    ASSERT_TRUE(o.finished);
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.text, "适配器拒收升级帧，升级中止！");
    EXPECT_LE(o.progress, c.progressAtMost);
    EXPECT_EQ(bench.servo->Sent().size(), c.taken);
    EXPECT_EQ(bench.servo->Refused(), 1) << "no frame offered after the refused one";
  }
}

TEST(UpgradeTransferStop, EndsEveryWaitPromptlyWithoutSuccess) {
  sim::ServoConfig silent = Servo();
  silent.faults.silent = true;
  sim::ServoConfig busy = Servo();
  busy.faults.startBusyCount = 1000;
  const struct {
    const char* name;
    sim::ServoConfig config;
    TransferProtocol protocol;
    bool dropAcks;
  } cases[] = {
      {"silent, command frames", silent, TransferProtocol::CommandFrames, false},
      {"busy pause, command frames", busy, TransferProtocol::CommandFrames, false},
      {"data phase without acknowledgements", Servo(), TransferProtocol::CommandFrames, true},
      {"silent, register frames", silent, TransferProtocol::RegisterFrames, false},
      {"busy pause, register frames", busy, TransferProtocol::RegisterFrames, false},
  };
  for (const auto& c : cases) {
    TransferBench bench(c.config);
    if (c.dropAcks)
      bench.servo->SetFilter(ChangeOpcode(opcode::kUpgradeData, [](CanFrame) { return std::vector<CanFrame>{}; }));
    ASSERT_TRUE(bench.transfer.Start(c.protocol, kServo, TestImage(2048)));
    // Into its wait: the first start is sent.
    const auto sentDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (bench.servo->Sent().empty() && std::chrono::steady_clock::now() < sentDeadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(bench.transfer.Running()) << c.name;
    const auto before = std::chrono::steady_clock::now();
    bench.transfer.Stop();
    // The shortest wait it ends is the 2 s busy pause; the limits are 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000)) << c.name;
    EXPECT_TRUE(bench.transfer.State().finished) << c.name;
    EXPECT_FALSE(bench.transfer.State().success) << c.name;
    const size_t sent = bench.servo->Sent().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(bench.servo->Sent().size(), sent) << c.name << ": nothing sent after the stop";
  }
}

}  // namespace
}  // namespace vornix
