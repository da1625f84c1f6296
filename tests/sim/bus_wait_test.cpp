// The reader's wait on the bench: a request moves the sleeping reader's
// wake-up to its answer without waking it, and a request that nobody waits
// for, or that brings nothing, wakes nobody.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "sim/simulated_bus.h"
#include "tests/sim/servo_test_support.h"

namespace vornix::sim::test {
namespace {

using namespace std::chrono;

// The bus clock moves only when the test moves it.
struct StillBus {
  explicit StillBus(uint32_t latencyUs = 0, bool onTimeDelivery = false)
      : bus(Config(latencyUs, onTimeDelivery), [this] { return now.load(); }) {
    bus.Open(LinkConfig{});
  }
  static BenchConfig Config(uint32_t latencyUs, bool onTimeDelivery) {
    BenchConfig config = DefaultBenchConfig();
    config.latencyUs = latencyUs;
    config.bitTiming = false;
    config.onTimeDelivery = onTimeDelivery;
    return config;
  }
  // True when the reader's timer turns readable within `within`.
  bool WakeUpWithin(milliseconds within) const {
    pollfd waiting{bus.WaitDescriptor(), POLLIN, 0};
    return ::poll(&waiting, 1, int(within.count())) > 0;
  }
  std::atomic<int64_t> now = 1000;
  SimulatedBus bus;
};

const CanFrame kAnswered = Command(1, {0xF0});  // the identity query of a listed servo
const CanFrame kUnanswered = Command(200, {0xF0});

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = steady_clock::now() + seconds(10);
  while (!condition() && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(1));
  return condition();
}

TEST(SimulatedBusWait, ASendWhileNobodyWaitsSetsNoWakeUp) {
  // The answer falls due 20 ms of bus time later; a timer set for it would fire 20 ms later.
  StillBus bench(20000);
  ASSERT_TRUE(bench.bus.Send(kAnswered, false));
  EXPECT_FALSE(bench.WakeUpWithin(milliseconds(100))) << "nobody waits: the send must not set the wake-up";
  // The answer is there for the next reader all the same.
  bench.now += 20000;
  WakeSignal wake;
  EXPECT_EQ(bench.bus.WaitForFrame(wake, seconds(10)), WaitOutcome::kReady);
  CanFrame frame;
  bool fd = false;
  ASSERT_TRUE(bench.bus.Receive(frame, fd));
  EXPECT_EQ(frame.id[0], 1);
}

TEST(SimulatedBusWait, ASleepingReaderWakesForTheAnswerOfARequestAndForNothingElse) {
  StillBus bench;
  WakeSignal wake;
  auto reader = std::async(std::launch::async, [&] { return bench.bus.WaitForFrame(wake, seconds(60)); });
  ASSERT_TRUE(WaitUntil([&] { return bench.bus.ReaderWaiting(); }));

  ASSERT_TRUE(bench.bus.Send(kUnanswered, false));
  EXPECT_FALSE(bench.WakeUpWithin(milliseconds(20))) << "a request nobody answers brings no wake-up";
  EXPECT_TRUE(bench.bus.ReaderWaiting());

  ASSERT_TRUE(bench.bus.Send(kAnswered, false));
  ASSERT_EQ(reader.wait_for(seconds(10)), std::future_status::ready) << "the answer's wake-up never came";
  EXPECT_EQ(reader.get(), WaitOutcome::kReady);
  CanFrame frame;
  bool fd = false;
  ASSERT_TRUE(bench.bus.Receive(frame, fd));
  EXPECT_EQ(frame.id[0], 1);
  EXPECT_FALSE(bench.bus.ReaderWaiting());
}

// A reader asleep in the bench's wait until its answer falls due; the bench
// wakes it `lateUs` after that (the release's signal stands in for the timer,
// so the test decides how late). `meanwhile` runs while it still sleeps.
struct LateWakeUp {
  static constexpr uint32_t kLatencyUs = 60000000;  // the timer itself never fires during the test
  static constexpr int64_t kDueUs = 1000 + kLatencyUs;

  explicit LateWakeUp(bool onTimeDelivery) : bench(kLatencyUs, onTimeDelivery) {}
  WaitOutcome Run(
      int64_t lateUs, const std::function<void()>& meanwhile = [] {}) {
    if (!bench.bus.Send(kAnswered, false)) return WaitOutcome::kLinkLost;
    auto reader = std::async(std::launch::async, [&] { return bench.bus.WaitForFrame(wake, seconds(120)); });
    if (!WaitUntil([&] { return bench.bus.ReaderWaiting(); })) return WaitOutcome::kTimedOut;
    meanwhile();
    bench.now = kDueUs + lateUs;
    wake.Raise();
    return reader.get();
  }
  StillBus bench;
  WakeSignal wake;
};

TEST(SimulatedBusWait, OnTimeDeliveryTakesTheBenchsLateWakeUpOffTheBusClockAndNothingElse) {
  struct Case {
    bool onTimeDelivery;
    int64_t busNowAfterWakeUp;
  };
  for (const Case c : {Case{false, LateWakeUp::kDueUs + 250}, Case{true, LateWakeUp::kDueUs}}) {
    SCOPED_TRACE(c.onTimeDelivery ? "on time" : "wall clock");
    LateWakeUp late(c.onTimeDelivery);
    ASSERT_EQ(late.Run(250), WaitOutcome::kWoken);
    EXPECT_EQ(late.bench.bus.NowUs(), c.busNowAfterWakeUp);
    EXPECT_EQ(late.bench.bus.HeldBackUs(), c.busNowAfterWakeUp == LateWakeUp::kDueUs ? 250 : 0);
    CanFrame frame;
    bool fd = false;
    ASSERT_TRUE(late.bench.bus.Receive(frame, fd)) << "the answer is due on either clock";
    while (late.bench.bus.Receive(frame, fd)) {
    }
    // The tool's next request reaches the bench at the answer's due time plus only what the tool took itself.
    late.bench.now += 7;
    ASSERT_TRUE(late.bench.bus.Send(kUnanswered, false));
    EXPECT_EQ(late.bench.bus.History().back().atUs, c.busNowAfterWakeUp + 7);

    // A reader that was busy elsewhere when its answer fell due was late by itself: nothing is held back.
    late.bench.now += 5000;
    const int64_t held = late.bench.bus.HeldBackUs();
    ASSERT_TRUE(late.bench.bus.Send(Command(1, {0x4F, 0, 0}), false));  // the angle query, answered after the latency
    late.bench.now += LateWakeUp::kLatencyUs + 300;
    EXPECT_EQ(late.bench.bus.WaitForFrame(late.wake, seconds(10)), WaitOutcome::kReady);
    EXPECT_EQ(late.bench.bus.HeldBackUs(), held);
  }
}

TEST(SimulatedBusWait, OnTimeDeliveryNeverTurnsTheBusClockBackBehindASendMadeMeanwhile) {
  LateWakeUp late(true);
  // Another thread sends 100 us after the answer fell due, while the bench is still late waking the reader.
  ASSERT_EQ(late.Run(250,
                     [&] {
                       late.bench.now = LateWakeUp::kDueUs + 100;
                       EXPECT_TRUE(late.bench.bus.Send(kUnanswered, false));
                     }),
            WaitOutcome::kWoken);
  EXPECT_EQ(late.bench.bus.NowUs(), LateWakeUp::kDueUs + 100) << "held back only to the latest time given out";
  EXPECT_EQ(late.bench.bus.HeldBackUs(), 150);
  late.bench.now += 7;
  ASSERT_TRUE(late.bench.bus.Send(kUnanswered, false));
  const std::vector<SimulatedBus::ReceivedFrame> history = late.bench.bus.History();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[1].atUs, LateWakeUp::kDueUs + 100);
  EXPECT_EQ(history[2].atUs, LateWakeUp::kDueUs + 107) << "the bus clock runs on from there";
}

}  // namespace
}  // namespace vornix::sim::test
