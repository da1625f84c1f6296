// The session's upgrade batch of every listed servo at the same time, in its
// blocking form, on the simulated bench through the tool's own transport: each servo's own faults end only its own
// transfer, every other servo receives the image byte for byte, and no
// success is ever claimed falsely.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "servo/commands.h"
#include "servo/register_id.h"
#include "session/upgrade_batch_sequence.h"
#include "tests/support/bench_connection.h"
#include "tests/support/recorded_events.h"
#include "upgrade/upgrade_state.h"

namespace vornix {
namespace {

const sim::LinkConfig kCanFd{sim::LinkKind::kCanFd, 1000000, 5000000};

struct ServoCase {
  int servo;
  const char* faults;
  const char* command;  // the text each protocol must end with
  const char* registerFrames;
};

// Servo 7 goes silent once it holds 6100 bytes: in the last data frame, or in the last block.
const ServoCase kServos[] = {
    {1, "", "升级成功！", "升级成功！"},
    {2, "silent = yes\n", "设备无响应！", "设备无响应！"},
    {3, "wrong_verify_crc = yes\n", "CRC校验错！", "CRC校验错！"},
    {4, "start_refuse = 2\n", "升级成功！", "设备无响应！"},
    {5, "hardware_refusal = yes\n", "固件硬件版本不正确！", "CRC校验错！"},
    {6, "duplicate = 0.3\nseed = 5\n", "升级成功！", "升级成功！"},
    {7, "silent_after_bytes = 6100\n", "设备无响应！", "升级成功！"},
    {8, "refuse_block_once = 1\n", "升级成功！", "升级成功！"},
};

std::string BenchFile() {
  std::string file = "[bench]\nlatency_us = 300\n";
  for (const ServoCase& c : kServos) file += "[servo " + std::to_string(c.servo) + "]\n" + c.faults;
  return file;
}

struct ServoProgressEvents : RecordedEvents {
  void ServoProgress(int servo, int percent) override {
    {
      std::lock_guard lock(guard);
      progress[servo].push_back(percent);
    }
    if (afterEvent) afterEvent();
  }
  void ResultLine(std::string_view line, bool success) override {
    RecordedEvents::ResultLine(line, success);
    if (afterEvent) afterEvent();
  }
  std::mutex guard;
  std::map<int, std::vector<int>> progress;
  std::function<void()> afterEvent;  // on the batch's thread, after each progress or line
};

struct Parallel : testing::Test, UpgradeBatchFrontEnd {
  explicit Parallel(const std::string& benchFile = BenchFile()) : bench(benchFile, true), run(bench.bus) {
    QFile file(dir.filePath("fw.bin"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 6144; ++i) image.push_back(uint8_t(i * 13 + 7));
    file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
    request.firmwarePath = file.fileName().toStdString();
  }

  QTemporaryDir dir;
  std::vector<uint8_t> image;
  UpgradeRequest request;
  BenchConnection bench;
  std::optional<UpgradeRequest> BeforeStart(int) override { return request; }
  // The specified limits and pauses halved; the frames' pacing stays real. A
  // tenth was too short: eight transfers at once under ThreadSanitizer on two
  // busy cores ran past a tenth of the block phase's 30 s now and then.
  BatchState Run(std::vector<int> servos, int speedUp = 2) {
    const AllAtOnce atOnce{bench.bus, kCanFd, OpClock(speedUp)};
    return RunUpgradeBatch(batch, std::move(servos), 0, bench.clock, &cancel, &atOnce);
  }

  UpgradeRun run;
  ServoProgressEvents events;
  CancelToken cancel;
  ServoSession session{bench.bus, bench.clock};
  UpgradeBatchSequence batch{session, run, *this, events};
};

std::vector<int> AllServos() {
  std::vector<int> servos;
  for (const ServoCase& c : kServos) servos.push_back(c.servo);
  return servos;
}

void RunFaultMatrix(Parallel& t, TransferProtocol protocol) {
  const bool blocks = protocol == TransferProtocol::RegisterFrames;
  t.request.protocol = protocol;
  EXPECT_EQ(t.Run(AllServos()), BatchState::Done);
  const UpgradeBatchSequence& batch = t.batch;
  ASSERT_EQ(batch.Outcomes().size(), std::size(kServos));
  std::map<int, UpgradeOutcome> byServo;
  for (const UpgradeOutcome& o : batch.Outcomes()) byServo[o.servo] = o;
  for (const ServoCase& c : kServos) {
    const UpgradeOutcome& o = byServo[c.servo];
    EXPECT_EQ(o.text, blocks ? c.registerFrames : c.command) << "servo " << c.servo;
    EXPECT_EQ(o.success, o.text == "升级成功！") << "servo " << c.servo;
    std::vector<uint8_t> received = t.bench.bench.ReceivedImage(c.servo, blocks);
    if (o.success) {
      received.resize(t.image.size());
      EXPECT_EQ(received, t.image) << "servo " << c.servo << ": success with another image";
      EXPECT_EQ(t.events.progress[c.servo].back(), 100);
    }
  }
  // The lines in the order the transfers ended, one for each servo.
  ASSERT_EQ(t.events.lines.size(), qsizetype(std::size(kServos)));
  for (qsizetype i = 0; i < t.events.lines.size(); ++i) {
    const UpgradeOutcome& o = batch.Outcomes()[size_t(i)];
    EXPECT_EQ(t.events.lines[i], QString::asprintf("ID:%02d ", o.servo) + QString::fromStdString(o.text));
  }
  EXPECT_EQ(t.events.lastProgress, 100);
  // The data phase only goes forward. The verification shows 99 while it asks
  // and 100 for each answer with the image's CRC, so a servo that answers with
  // a refusal goes between the two until its last attempt.
  const auto beforeAnswers = [](int a, int b) {
    return std::min(a, int(kProgressVerifying)) < std::min(b, int(kProgressVerifying));
  };
  for (const auto& [servo, seen] : t.events.progress) {
    std::string shown;
    for (int percent : seen) shown += " " + std::to_string(percent);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(), beforeAnswers))
        << "servo " << servo << "'s progress went back:" << shown;
  }
}

TEST_F(Parallel, CommandFramesFaultMatrixEveryOtherServoUpgrades) {
  RunFaultMatrix(*this, TransferProtocol::CommandFrames);
}

TEST_F(Parallel, RegisterFramesFaultMatrixEveryOtherServoUpgrades) {
  RunFaultMatrix(*this, TransferProtocol::RegisterFrames);
}

// The list stops at the entry 254; a servo refused by its own checks gets its
// line at once and the others go on.
TEST_F(Parallel, AnEntryRefusedBeforeItsTransferGetsItsLine) {
  EXPECT_EQ(Run({1, 0, 6, 254, 8}), BatchState::Done);
  ASSERT_EQ(events.lines.size(), 3);
  EXPECT_EQ(events.lines[0], "ID:00 设备号错误！");
  EXPECT_TRUE(events.lines.contains("ID:01 升级成功！"));
  EXPECT_TRUE(events.lines.contains("ID:06 升级成功！"));
  EXPECT_TRUE(bench.bench.ReceivedImage(8, false).empty()) << "the batch ended at 254";
}

TEST_F(Parallel, ARefusedFirstServoStartsNoBatch) {
  EXPECT_EQ(Run({0, 1}), BatchState::NotStarted);
  EXPECT_TRUE(events.lines.isEmpty());
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
  EXPECT_TRUE(bench.bench.ReceivedImage(1, false).empty());
}

// Once every servo's transfer has sent its first frames, the cancel ends them
// all: no success, no verification asked for, and nothing more goes out.
TEST_F(Parallel, CancelStopsEveryTransferWithoutSuccess) {
  request.protocol = TransferProtocol::RegisterFrames;
  std::thread canceller([this] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto started = [this] {
      std::lock_guard lock(events.guard);
      return events.progress.size() == std::size(kServos);
    };
    while (!(started() && bench.bench.History().size() > 40) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancel.Cancel();
  });
  EXPECT_EQ(Run(AllServos()), BatchState::Cancelled);
  canceller.join();
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(session.Ring().DispatcherOwns()) << "the ring is given back";
  // Servo 4 refuses its start at once and may have its line; nobody succeeds.
  for (const QString& line : events.lines) EXPECT_EQ(line, "ID:04 设备无响应！");
  const size_t sent = bench.bench.History().size();
  std::this_thread::sleep_for(
      std::chrono::milliseconds(50));  // a window for a stray frame to show, not a synchronisation
  EXPECT_EQ(bench.bench.History().size(), sent) << "a transfer went on after the cancel";
  for (const auto& sentFrame : bench.bench.History()) {
    const RegisterId id = RegisterId::FromValue(sentFrame.frame.Identifier());
    EXPECT_FALSE(id.reg == 0xF1 && id.sub == 3) << "servo " << int(id.servo) << " was asked to verify";
  }
}

// Servos 1 to 3 are healthy; each of the others keeps its transfer waiting
// long: 4 never answers (10 s start limit), 5 answers every start busy (2 s
// pause after each), 6 goes silent in the last third of its image (10 s
// limit), in its last block (2 s before the block is sent again).
const char* const kBesideFailures =
    "[bench]\nlatency_us = 300\n[servo 1]\n[servo 2]\n[servo 3]\n[servo 4]\nsilent = yes\n"
    "[servo 5]\nstart_busy = 1000\n[servo 6]\nsilent_after_bytes = 4096\n";

struct ParallelBesideFailures : Parallel {
  ParallelBesideFailures() : Parallel(kBesideFailures) {}
};

// When the bench took each frame of `kind` from `servo` (bus time, microseconds).
std::vector<int64_t> TimesOf(const std::vector<sim::SimulatedBus::ReceivedFrame>& sent, bool blocks, int servo,
                             const std::function<bool(const CanFrame&)>& kind) {
  std::vector<int64_t> times;
  for (const auto& s : sent) {
    const int from = blocks ? RegisterId::FromValue(s.frame.Identifier()).servo : s.frame.id[0];
    if (from == servo && kind(s.frame)) times.push_back(s.atUs);
  }
  return times;
}

// The healthy servos have their images verified while every failing servo
// still waits out its first pause or limit, at real speed: none of those
// waits holds the others up. The batch is cancelled once their lines are in.
void RunBesideFailures(ParallelBesideFailures& t, TransferProtocol protocol) {
  const bool blocks = protocol == TransferProtocol::RegisterFrames;
  t.request.protocol = protocol;
  std::vector<sim::SimulatedBus::ReceivedFrame> sentByVerification;
  t.events.afterEvent = [&] {
    const auto verified = [&](int servo) {
      const auto seen = t.events.progress.find(servo);
      return seen != t.events.progress.end() && seen->second.back() == 100;
    };
    if (sentByVerification.empty() && verified(1) && verified(2) && verified(3))
      sentByVerification = t.bench.bench.History();
    if (t.events.lines.size() == 3) t.cancel.Cancel();
  };
  EXPECT_EQ(t.Run({1, 2, 3, 4, 5, 6}, 1), BatchState::Cancelled);
  QStringList first = t.events.lines.mid(0, 3);
  first.sort();
  EXPECT_EQ(first, (QStringList{"ID:01 升级成功！", "ID:02 升级成功！", "ID:03 升级成功！"}));
  EXPECT_EQ(t.events.lines.size(), 3) << "a failing servo ended within its limit, or after the cancel";
  for (int servo : {1, 2, 3}) {
    std::vector<uint8_t> received = t.bench.bench.ReceivedImage(servo, blocks);
    received.resize(t.image.size());
    EXPECT_EQ(received, t.image) << "servo " << servo;
  }
  ASSERT_FALSE(sentByVerification.empty());
  const auto start = [blocks](const CanFrame& f) {
    if (!blocks) return f.data[0] == opcode::kUpgradeStart;
    const RegisterId id = RegisterId::FromValue(f.Identifier());
    return id.reg == kFdUpgradeControlRegister && id.sub == 1;
  };
  // Its starts come 4 ms apart until the busy answer is in, then it pauses 2 s.
  const std::vector<int64_t> busyStarts = TimesOf(sentByVerification, blocks, 5, start);
  ASSERT_FALSE(busyStarts.empty());
  EXPECT_LT(busyStarts.back() - busyStarts.front(), 1'000'000)
      << "the busy servo's 2 s pause was over before the others were verified";
  if (blocks) {
    const auto lastHeader = [](const CanFrame& f) {
      const RegisterId id = RegisterId::FromValue(f.Identifier());
      return id.reg == kFdUpgradeControlRegister && id.sub == 2 && f.data[0] == 2;  // block 2
    };
    EXPECT_LE(TimesOf(sentByVerification, blocks, 6, lastHeader).size(), 1u)
        << "the silent servo's last block was sent again before the others were verified";
  }
}

TEST_F(ParallelBesideFailures, CommandFramesNoFailingServoHoldsTheOthersUp) {
  RunBesideFailures(*this, TransferProtocol::CommandFrames);
}

TEST_F(ParallelBesideFailures, RegisterFramesNoFailingServoHoldsTheOthersUp) {
  RunBesideFailures(*this, TransferProtocol::RegisterFrames);
}

}  // namespace
}  // namespace vornix
