// The timed waits of the threads that pace the bus: each sets its thread's
// timer slack to 1 us, and a reader of the ring is woken by the frame it
// waits for, not by the others.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "sim/bench_channel.h"
#include "transport/cancel_token.h"
#include "transport/op_clock.h"
#include "transport/receive_state.h"
#include "transport/receive_wait.h"
#include "transport/timer_slack.h"

namespace vornix {
namespace {

using namespace std::chrono;

constexpr unsigned long kDefaultSlackNs = 50000;

// The slack of a fresh thread that starts with the system's default and runs `wait`.
unsigned long SlackAfter(const std::function<void()>& wait) {
  unsigned long slack = 0;
  std::thread([&] {
    prctl(PR_SET_TIMERSLACK, kDefaultSlackNs);
    wait();
    slack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK));
  }).join();
  return slack;
}

TEST(BusWaits, EveryTimedWaitThatPacesTheBusSetsItsThreadsSlackToOneMicrosecond) {
  ASSERT_EQ(SlackAfter([] {}), kDefaultSlackNs) << "a thread that does not wait keeps the default";
  WakeSignal wake;
  ReceiveState ring;
  OpClock clock;
  CancelToken stop;
  sim::BenchChannel bench(sim::DefaultBenchConfig());
  bench.Open(CanChannelConfig{});
  const int quiet = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  ASSERT_GE(quiet, 0);
  struct Case {
    const char* wait;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"the receive thread's wait on a descriptor",
       [&] {
         std::string cause;
         WaitReadable(quiet, wake, microseconds(10), cause);
       }},
      {"the receive thread's sleep", [&] { wake.Sleep(microseconds(10)); }},
      {"the receive thread's wait on the bench",
       [&] {
         std::string cause;
         bench.WaitForReceive(wake, microseconds(10), cause);
       }},
      {"a reader's wait on the ring", [&] { ring.WaitForUnread(microseconds(10)); }},
      {"an operation's pause", [&] { clock.SleepMs(1, stop); }},
      {"an operation's pause that nothing ends", [&] { clock.SleepMs(1); }},
  };
  for (const Case& c : cases) EXPECT_EQ(SlackAfter(c.run), kBusTimerSlackNs) << c.wait;
  ::close(quiet);
}

CanFrame Numbered(int n) { return CanFrame::Make(0x100 + n, kStandardFormat, {uint8_t(n)}); }
bool IsSeven(const FrameRecord& frame) { return frame.data[0] == 7; }

TEST(BusWaits, ARingReaderWaitsForItsFrameAndLeavesTheOthersUnread) {
  ReceiveState ring;
  for (int n = 1; n <= 3; ++n) ring.Store(Numbered(n));
  EXPECT_FALSE(ring.WaitForUnread(milliseconds(1), IsSeven)) << "other unread frames are not the one waited for";
  EXPECT_TRUE(ring.WaitForUnread(milliseconds(1))) << "without a filter any unread frame counts";

  auto reader = std::async(std::launch::async, [&] { return ring.WaitForUnread(seconds(60), IsSeven); });
  for (int n = 4; n <= 7; ++n) ring.Store(Numbered(n));
  ASSERT_EQ(reader.wait_for(seconds(10)), std::future_status::ready) << "frame 7 did not end the wait";
  EXPECT_TRUE(reader.get());
  EXPECT_TRUE(ring.WaitForUnread(microseconds(0), IsSeven)) << "a frame already there ends the wait at once";
  FrameRecord frame;
  for (int n = 1; n <= 7; ++n) {
    ASSERT_TRUE(ring.TakeOldest(frame));
    EXPECT_EQ(frame.data[0], n) << "waiting takes nothing";
  }
}

}  // namespace
}  // namespace vornix
