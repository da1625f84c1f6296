// The session's upgrade batch in its blocking form, as the command line runs
// it, on the simulated bench.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "session/upgrade_batch_sequence.h"
#include "tests/support/bench_connection.h"
#include "tests/support/recorded_events.h"

namespace vornix {
namespace {

struct Batch : testing::Test, UpgradeBatchFrontEnd {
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
  std::optional<UpgradeRequest> BeforeStart(int) override { return request; }
  BatchState Run(std::vector<int> servos) { return RunUpgradeBatch(batch, std::move(servos), 0, bench.clock, &cancel); }

  UpgradeRun run;
  RecordedEvents events;
  CancelToken cancel;
  ServoSession session{bench.bus, bench.clock};
  UpgradeBatchSequence batch{session, run, *this, events};
};

TEST_F(Batch, UpgradesEachServoInTurnUpToTheEntry254) {
  EXPECT_EQ(Run({3, 0, 7, 254, 2}), BatchState::Done);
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
  EXPECT_EQ(Run({0, 3}), BatchState::NotStarted);
  EXPECT_TRUE(events.lines.isEmpty());
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
}

// Servo 5 is not on the bench: its start handshake waits out its 10 s limit
// unless the cancel, given once the first start is on the bus, ends it.
TEST_F(Batch, CancelStopsTheTransferWithoutSuccess) {
  bench.bench.ClearHistory();
  std::thread canceller([this] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bench.bench.History().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancel.Cancel();
  });
  EXPECT_EQ(Run({5, 7}), BatchState::Cancelled);
  canceller.join();
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
  EXPECT_FALSE(run.Running());
  EXPECT_TRUE(events.lines.isEmpty());
  EXPECT_TRUE(bench.bench.ReceivedImage(7, false).empty());
}

// The batch's closing pause is a timed step of the sequence: ticked by the
// caller's clock, it holds the session until it has passed, and a cancel in it
// ends the batch cancelled (the caller's scan does not follow).
TEST_F(Batch, ClosingPauseEndsAtItsTimeOrByACancel) {
  for (const bool cancelInPause : {false, true}) {
    ASSERT_TRUE(batch.Start({3}, 1500, 0));
    EXPECT_EQ(session.Ring().Owner(), RingUser::Upgrade);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int64_t nowUs = 0;
    while (batch.Transferring() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      batch.Tick(nowUs += 10'000);
    }
    ASSERT_FALSE(batch.Transferring());
    EXPECT_EQ(batch.State(), BatchState::Done);
    EXPECT_EQ(batch.NextTickUs(), nowUs + 1500'000);
    batch.Tick(nowUs + 1499'000);
    ASSERT_TRUE(batch.Running()) << "the pause has not passed";
    EXPECT_TRUE(session.SequenceRunning());
    if (cancelInPause) session.CancelSequence();
    else batch.Tick(nowUs + 1500'000);
    EXPECT_FALSE(batch.Running());
    EXPECT_EQ(batch.State(), cancelInPause ? BatchState::Cancelled : BatchState::Done);
    EXPECT_FALSE(session.SequenceRunning());
    EXPECT_TRUE(session.Ring().DispatcherOwns());
  }
  EXPECT_EQ(events.lines, (QStringList{"ID:03 升级成功！", "ID:03 升级成功！"}));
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
    FixedUpgradeRequest request({file.fileName().toStdString(), c.protocol, kImageCrcPolynomial});
    RecordedEvents events;
    ServoSession session(bench.bus, bench.clock);
    UpgradeBatchSequence batch(session, run, request, events);
    EXPECT_EQ(RunUpgradeBatch(batch, {3}, 0, bench.clock, nullptr), BatchState::Done);
    EXPECT_EQ(events.lines, QStringList{"ID:03 升级成功！"}) << c.kind << " fd " << c.canFd << " blocks " << blocks;
    EXPECT_EQ(bench.bench.ReceivedImage(3, blocks), padded) << c.kind << " fd " << c.canFd << " blocks " << blocks;
  }
}

}  // namespace
}  // namespace vornix
