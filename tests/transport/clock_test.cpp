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
  EXPECT_LT(std::min(a, b), 50'000) << "the first time stamp should be close to 0";
  const int64_t later = elapsed_us();
  EXPECT_GE(later, std::max(a, b));
}

TEST(Clock, ElapsedFollowsWallTime) {
  const int64_t before = elapsed_us();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t after = elapsed_us();
  EXPECT_GE(after - before, 20'000);
  EXPECT_LT(after - before, 2'000'000);
}

TEST(Clock, BusyWaitSpinsForTheWholeTimeWithoutSleeping) {
  using namespace std::chrono;
  const auto wallStart = steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  busy_wait_us(20'000);
  const auto wall = duration_cast<microseconds>(steady_clock::now() - wallStart).count();
  const double cpuUs = double(std::clock() - cpuStart) * 1e6 / CLOCKS_PER_SEC;
  EXPECT_GE(wall, 20'000);
  EXPECT_GT(cpuUs, 0.5 * 20'000) << "a spinning wait uses the processor";
}

TEST(Clock, BusyWaitOfZeroReturnsAtOnce) {
  const int64_t before = elapsed_us();
  busy_wait_us(0);
  EXPECT_LT(elapsed_us() - before, 1000);
}

}  // namespace
}  // namespace vornix
