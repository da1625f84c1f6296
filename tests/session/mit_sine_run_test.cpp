// The MIT sine test as the session's run, on the simulated bench: it holds
// the session's one slot while it runs, ends by itself with every frame of
// the run, and any cancel of the session's ends it at once, without the
// ramp, with nothing of it after the cancel returns.
#include "session/mit_sine_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "tests/support/bench_connection.h"

namespace vornix {
namespace {

constexpr qsizetype kMitLine = 6 + 8 * 3;  // "00 01:" and eight bytes

struct MitSineOnSession : testing::Test {
  MitSineOnSession() { settings.servo = 1; }

  // Starts the run; `ended` is noted for WaitForEnd.
  MitSineStart Start() {
    return run.Start(
        settings,
        [this](const MitSineUpdate&) {
          std::lock_guard lock(guard);
          ++updates;
          changed.notify_all();
        },
        [this] {
          std::lock_guard lock(guard);
          ++endedCount;
          changed.notify_all();
        });
  }
  // Waits, generously, for what the run's thread has told.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(guard);
    return changed.wait_for(lock, std::chrono::seconds(60), done) || done();
  }
  bool WaitForUpdates(int count) {
    return WaitFor([this, count] { return updates >= count; });
  }
  int Updates() {
    std::lock_guard lock(guard);
    return updates;
  }

  BenchConnection bench;
  OpClock fast{20};
  ServoSession session{bench.bus, fast};
  MitSineRun run{session};
  MitSineSettings settings;
  std::mutex guard;
  std::condition_variable changed;
  int updates = 0;
  int endedCount = 0;
};

TEST_F(MitSineOnSession, RunHoldsTheSlotUntilItEndsByItselfAndIsFinished) {
  settings.stopAngle = 5;  // clamped to 3.14: half a period
  bench.SentLines();
  ASSERT_EQ(Start(), MitSineStart::Started);
  EXPECT_TRUE(session.SequenceRunning());
  EXPECT_EQ(session.SequenceServo(), 1);
  EXPECT_FALSE(session.BeginSequence(2)) << "nothing else on the bus beside the run";
  EXPECT_EQ(Start(), MitSineStart::AlreadyRunning);
  ASSERT_TRUE(WaitFor([this] { return endedCount == 1; }));
  EXPECT_FALSE(run.Running());
  EXPECT_TRUE(session.SequenceRunning()) << "the slot is given back on the session's thread";
  run.Finish();
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_EQ(run.Result().motionFrames, 50);
  EXPECT_EQ(run.Result().rampFrames, kMitSineRampFrames + 1);
  EXPECT_FALSE(run.Result().cancelled);
  const QStringList sent = bench.SentLines();
  ASSERT_EQ(sent.size(), 3 + 50 + 11);
  EXPECT_EQ(sent[0], "00 01:ff ff ff ff ff ff ff fd ");
  EXPECT_EQ(sent[2], "00 01:ff ff ff ff ff ff ff fc ");
  EXPECT_EQ(Updates(), 3 + 50 + 11);
  // Another sequence may start now, and a refused setting takes no slot.
  settings.range1 = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Start(), MitSineStart::Refused);
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(bench.SentLines().isEmpty());
}

TEST_F(MitSineOnSession, AnotherSequenceKeepsTheRunFromStarting) {
  ASSERT_TRUE(session.BeginSequence(3));
  bench.SentLines();
  EXPECT_EQ(Start(), MitSineStart::Busy);
  EXPECT_FALSE(run.Running());
  EXPECT_TRUE(bench.SentLines().isEmpty());
  EXPECT_EQ(session.SequenceServo(), 3);
  session.EndSequence();
}

// Each cancel of the session's, in the middle of a step sleep that would
// last 5,000 s on this clock: the run has ended when the cancel returns,
// with no ramp; what follows on the bus is only the cancel's own stops.
TEST_F(MitSineOnSession, EveryCancelOfTheSessionEndsTheRunAtOnce) {
  settings.intervalMs = 100'000'000;
  const struct {
    const char* name;
    std::function<void()> cancel;
    bool stopsFollow;
  } rows[] = {
      {"the run's own stop", [this] { run.Stop(); }, false},
      {"the session's cancel", [this] { session.CancelSequence(); }, false},
      {"全部停止", [this] { session.StopAll(); }, true},
      {"a lost link",
       [this] {
         bench.bus.ReportLinkLost("gone");
         EXPECT_TRUE(session.EndOnLinkFault());
       },
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    {
      std::lock_guard lock(guard);
      updates = 0;
    }
    bench.SentLines();
    ASSERT_EQ(Start(), MitSineStart::Started);
    ASSERT_TRUE(WaitForUpdates(4)) << "the preparation and the first step";
    const auto start = std::chrono::steady_clock::now();
    row.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "woken, not waited out";
    EXPECT_FALSE(run.Running());
    EXPECT_FALSE(session.SequenceRunning());
    EXPECT_TRUE(run.Result().cancelled);
    EXPECT_EQ(run.Result().rampFrames, 0);
    EXPECT_EQ(Updates(), 4);
    const QStringList sent = bench.SentLines();
    ASSERT_GE(sent.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sent[i].size(), kMitLine) << sent[i].toStdString();
    for (int i = 4; i < sent.size(); ++i) {
      EXPECT_TRUE(row.stopsFollow) << "nothing after the cancel: " << sent[i].toStdString();
      EXPECT_LT(sent[i].size(), kMitLine) << "only stops after the cancel: " << sent[i].toStdString();
    }
    bench.bus.TakeLinkLoss();
  }
}

}  // namespace
}  // namespace vornix
