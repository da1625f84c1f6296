/*
 * Runs WindowTimers against real time with a callback that records or counts ticks. Ticks arrive
 * only while the test runs its event loop, so each test starts timers, waits in QTest::qWait or
 * qWaitFor, and then checks what was recorded. To show that a killed timer is quiet, a test notes
 * the tick count after KillTimer, waits again and expects the same count.
 */
#include "app/window_timers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <thread>
#include <vector>

namespace vornix {
namespace {

TEST(WindowTimers, TicksCarryTheirNumberAndARestartTakesTheNewPeriod) {
  std::vector<int> ticks;
  WindowTimers timers([&](int n) { ticks.push_back(n); });
  timers.SetTimer(kLogTimer, 100);
  timers.SetTimer(kLogTimer, 5);
  EXPECT_EQ(timers.Period(kLogTimer), 5);
  timers.SetTimer(kUpgradeMonitorTimer, 5);
  // Counts afresh on each call, so the wait below sees ticks as they are added.
  const auto count = [&](int n) { return std::count(ticks.begin(), ticks.end(), n); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return count(kLogTimer) >= 3 && count(kUpgradeMonitorTimer) >= 3; }, 60000));
  timers.KillTimer(kLogTimer);
  timers.KillTimer(kUpgradeMonitorTimer);
  EXPECT_FALSE(timers.IsRunning(kLogTimer));
  EXPECT_GE(count(kLogTimer), 3);
  EXPECT_GE(count(kUpgradeMonitorTimer), 3);
  EXPECT_EQ(count(kCycleTimer), 0);
  const size_t after = ticks.size();
  QTest::qWait(20);
  EXPECT_EQ(ticks.size(), after) << "killed timers stay quiet";
}

// Timer 3 paces frames on deadlines of its own thread, delivered on the window's thread.
TEST(WindowTimers, CycleTimerTicksOnItsOwnerThreadAndStopsAtOnce) {
  // The list and the flag need no lock as long as ticks run on this thread, which the flag itself
  // checks.
  std::vector<int> ticks;
  const std::thread::id owner = std::this_thread::get_id();
  bool elsewhere = false;
  WindowTimers timers([&](int n) {
    ticks.push_back(n);
    elsewhere = elsewhere || std::this_thread::get_id() != owner;
  });
  timers.SetTimer(kCycleTimer, 100);
  timers.SetTimer(kCycleTimer, 2);
  EXPECT_TRUE(timers.IsRunning(kCycleTimer));
  EXPECT_EQ(timers.Period(kCycleTimer), 2);
  QElapsedTimer waited;
  waited.start();
  while (ticks.size() < 5 && waited.elapsed() < 60000) QTest::qWait(5);
  EXPECT_GE(ticks.size(), 5u);
  EXPECT_EQ(std::count(ticks.begin(), ticks.end(), kCycleTimer), std::ptrdiff_t(ticks.size()));
  EXPECT_FALSE(elsewhere);
  // A tick already handed over when the timer stops never runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The sleep before this runs no event loop, so at a period of 2 ms about five ticks can come due
  // undelivered; the wait after the kill would let them through if they were still pending.
  timers.KillTimer(kCycleTimer);
  EXPECT_FALSE(timers.IsRunning(kCycleTimer));
  const size_t after = ticks.size();
  QTest::qWait(20);
  EXPECT_EQ(ticks.size(), after);
}

TEST(WindowTimers, NumbersOutsideOneToFourAreIgnored) {
  int ticks = 0;
  WindowTimers timers([&](int) { ++ticks; });
  // 0 and 5 lie just outside either end; with a period of 1 ms, a timer wrongly started would tick
  // within the 10 ms wait.
  timers.SetTimer(0, 1);
  timers.SetTimer(5, 1);
  EXPECT_FALSE(timers.IsRunning(0));
  EXPECT_FALSE(timers.IsRunning(5));
  QTest::qWait(10);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace vornix
