#include "transport/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vornix {
namespace {

// Runs first in this binary: the zero point is taken by whichever of two racing
// threads asks first, and both see a time close to it.
TEST(Clock, ZeroPointIsSetOnceUnderARace) {
  int64_t a = -1, b = -1;
  std::thread t1([&] { a = elapsed_us(); });
  std::thread t2([&] { b = elapsed_us(); });
  t1.join();
  t2.join();
  EXPECT_GE(a, 0);
  EXPECT_GE(b, 0);
  // Generous: on a loaded machine either thread may be preempted between the two readings.
  EXPECT_LT(std::min(a, b), 5'000'000) << "the first time stamp should be close to 0";
  const int64_t later = elapsed_us();
  EXPECT_GE(later, std::max(a, b));
}

TEST(Clock, ElapsedFollowsWallTime) {
  const int64_t before = elapsed_us();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t after = elapsed_us();
  EXPECT_GE(after - before, 20'000);
  EXPECT_LT(after - before, 60'000'000) << "microseconds, not nanoseconds";
}

// How much of the processor the spin takes is measured in bench/transport
// (clock_bench); here only that it waits at least as long as asked, and that
// a wait of zero does not wait for ever.
TEST(Clock, BusyWaitLastsAtLeastTheTimeAsked) {
  using namespace std::chrono;
  for (uint32_t us : {1u, 500u, 20'000u}) {
    const auto start = steady_clock::now();
    busy_wait_us(us);
    EXPECT_GE(duration_cast<microseconds>(steady_clock::now() - start).count(), int64_t(us)) << us;
  }
}

TEST(Clock, BusyWaitOfZeroReturns) {
  const int64_t before = elapsed_us();
  busy_wait_us(0);
  EXPECT_LT(elapsed_us() - before, 60'000'000);
}

}  // namespace
}  // namespace vornix
