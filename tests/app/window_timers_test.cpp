#include "app/window_timers.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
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
  QTest::qWait(60);
  timers.KillTimer(kLogTimer);
  timers.KillTimer(kUpgradeMonitorTimer);
  EXPECT_FALSE(timers.IsRunning(kLogTimer));
  const auto count = [&](int n) { return std::count(ticks.begin(), ticks.end(), n); };
  EXPECT_GE(count(kLogTimer), 3);
  EXPECT_GE(count(kUpgradeMonitorTimer), 3);
  EXPECT_EQ(count(kCycleTimer), 0);
  const size_t after = ticks.size();
  QTest::qWait(20);
  EXPECT_EQ(ticks.size(), after) << "killed timers stay quiet";
}

TEST(WindowTimers, NumbersOutsideOneToFourAreIgnored) {
  int ticks = 0;
  WindowTimers timers([&](int) { ++ticks; });
  timers.SetTimer(0, 1);
  timers.SetTimer(5, 1);
  EXPECT_FALSE(timers.IsRunning(0));
  EXPECT_FALSE(timers.IsRunning(5));
  QTest::qWait(10);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace vornix
