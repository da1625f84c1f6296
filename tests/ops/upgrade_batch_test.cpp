// An upgrade batch of the operations layer in its blocking form, as the
// command line runs it, on the simulated bench.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "ops/upgrade_run.h"
#include "tests/support/bench_connection.h"
#include "tests/support/recorded_events.h"

namespace vornix {
namespace {

struct Batch : testing::Test {
  Batch() : bench("[servo 2]\n[servo 3]\n[servo 7]\n"), run(bench.bus) {
    QFile file(dir.filePath("fw.bin"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 3000; ++i) image.append(char(i * 11));
    file.write(image);
    request.firmwarePath = file.fileName().toStdString();
  }
  std::vector<uint8_t> Padded() const {
    std::vector<uint8_t> padded(image.begin(), image.end());
    padded.resize(4096, 0xFF);
    return padded;
  }

  QTemporaryDir dir;
  QByteArray image;
  UpgradeRequest request;
  BenchConnection bench;
  UpgradeRun run;
  RecordedEvents events;
  std::atomic<bool> cancel{false};
};

TEST_F(Batch, UpgradesEachServoInTurnUpToTheEntry254) {
  ServoListBatch servos({3, 0, 7, 254, 2}, request);
  UpgradeBatch batch(run, servos, events);
  EXPECT_EQ(RunUpgradeBatch({bench.bus, bench.clock, &cancel}, batch), BatchState::Done);
  EXPECT_EQ(events.lines, (QStringList{"ID:03 升级成功！", "ID:00 设备号错误！", "ID:07 升级成功！"}));
  EXPECT_EQ(events.successes, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(events.lastProgress, 100);
  ASSERT_EQ(batch.Outcomes().size(), 3u);
  EXPECT_FALSE(batch.Outcomes()[1].started);
  EXPECT_EQ(bench.bench.ReceivedImage(3, false), Padded());
  EXPECT_EQ(bench.bench.ReceivedImage(7, false), Padded());
  EXPECT_TRUE(bench.bench.ReceivedImage(2, false).empty()) << "the batch ended at 254";
}

TEST_F(Batch, ARefusedFirstServoStartsNoBatch) {
  ServoListBatch servos({0, 3}, request);
  UpgradeBatch batch(run, servos, events);
  EXPECT_EQ(RunUpgradeBatch({bench.bus, bench.clock, &cancel}, batch), BatchState::NotStarted);
  EXPECT_TRUE(events.lines.isEmpty());
}

// Servo 5 is not on the bench: its start handshake waits out its 10 s limit
// unless the cancel, given once the first start is on the bus, ends it.
TEST_F(Batch, CancelStopsTheTransferWithoutSuccess) {
  ServoListBatch servos({5, 7}, request);
  UpgradeBatch batch(run, servos, events);
  bench.bench.ClearHistory();
  std::thread canceller([this] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bench.bench.History().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancel = true;
  });
  EXPECT_EQ(RunUpgradeBatch({bench.bus, bench.clock, &cancel}, batch), BatchState::Cancelled);
  canceller.join();
  EXPECT_FALSE(run.Running());
  EXPECT_TRUE(events.lines.isEmpty());
  EXPECT_TRUE(bench.bench.ReceivedImage(7, false).empty());
}

// The register-frame transfer's 64-byte data frames do not fit a classic
// link: it does not start, and says why, instead of sending a start frame and
// then waiting for answers to frames that never went out.
TEST_F(Batch, RegisterFramesOnAClassicLinkDoNotStart) {
  request.protocol = TransferProtocol::RegisterFrames;
  EXPECT_FALSE(run.Start(3, request, events));
  EXPECT_EQ(events.messages, QStringList{"当前接口每帧最多8字节，64字节的帧未发送！"});
  EXPECT_EQ(run.LastPreparation().failure, "当前接口每帧最多8字节，64字节的帧未发送！");
  EXPECT_FALSE(run.LastPreparation().fileProblem);
  EXPECT_TRUE(bench.bench.History().empty());
}

// Each link the bench can stand behind carries the transfers it can. "USB-CANFD"
// with CANFD on reads only CAN FD frames: the servo answers its CAN FD
// requests in CAN FD. A classic link carries 8-byte data frames.
TEST(UpgradeOverEachLink, CarriesTheImageByteForByte) {
  const struct {
    const char* kind;
    bool canFd;
    TransferProtocol protocol;
  } cases[] = {
      {"PCAN", true, TransferProtocol::CommandFrames},      {"PCAN", true, TransferProtocol::RegisterFrames},
      {"USB-CANFD", true, TransferProtocol::CommandFrames}, {"USB-CANFD", true, TransferProtocol::RegisterFrames},
      {"PCAN", false, TransferProtocol::CommandFrames},
  };
  QTemporaryDir dir;
  QFile file(dir.filePath("fw.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray image;
  for (int i = 0; i < 5000; ++i) image.append(char(i * 17 + i / 97));
  file.write(image);
  file.close();
  std::vector<uint8_t> padded(image.begin(), image.end());
  padded.resize(6144, 0xFF);
  for (const auto& c : cases) {
    const bool blocks = c.protocol == TransferProtocol::RegisterFrames;
    BenchConnection bench("[servo 3]\nchunk_limit = 48\n", c.canFd, c.kind);
    UpgradeRun run(bench.bus);
    run.Transfer().SetClock(OpClock(10));  // only the 2 s pause after step 4 is shortened
    ServoListBatch servos({3}, {file.fileName().toStdString(), c.protocol, kImageCrcPolynomial});
    RecordedEvents events;
    UpgradeBatch batch(run, servos, events);
    EXPECT_EQ(RunUpgradeBatch({bench.bus, bench.clock, nullptr}, batch), BatchState::Done);
    EXPECT_EQ(events.lines, QStringList{"ID:03 升级成功！"}) << c.kind << " fd " << c.canFd << " blocks " << blocks;
    EXPECT_EQ(bench.bench.ReceivedImage(3, blocks), padded) << c.kind << " fd " << c.canFd << " blocks " << blocks;
  }
}

}  // namespace
}  // namespace vornix
