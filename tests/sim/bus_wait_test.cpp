// The reader's wait on the bench: a request moves the sleeping reader's
// wake-up to its answer without waking it, and a request that nobody waits
// for, or that brings nothing, wakes nobody.
#include <gtest/gtest.h>
#include <poll.h>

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
  explicit StillBus(uint32_t latencyUs = 0) : bus(Config(latencyUs), [this] { return now; }) { bus.Open(LinkConfig{}); }
  static BenchConfig Config(uint32_t latencyUs) {
    BenchConfig config = DefaultBenchConfig();
    config.latencyUs = latencyUs;
    config.bitTiming = false;
    return config;
  }
  // True when the reader's timer turns readable within `within`.
  bool WakeUpWithin(milliseconds within) const {
    pollfd waiting{bus.WaitDescriptor(), POLLIN, 0};
    return ::poll(&waiting, 1, int(within.count())) > 0;
  }
  int64_t now = 1000;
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

}  // namespace
}  // namespace vornix::sim::test
