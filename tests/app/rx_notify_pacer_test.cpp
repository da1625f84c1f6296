#include "app/rx_notify_pacer.h"

#include <gtest/gtest.h>

#include <QTest>

namespace vornix {
namespace {

// A ring the test fills, a dispatcher that empties it, and a clock the test
// moves; the pacer's timer still runs in real time.
struct PacerTest : testing::Test {
  int64_t nowMs = 1000;
  int ring = 0, released = 0, dispatched = 0;
  bool sequence = false;
  RxNotifyPacer pacer{{.release = [this] { ++released; },
                       .dispatch = [this] { ++dispatched, ring = 0; },
                       .unread = [this] { return ring; },
                       .frameByFrame = [this] { return sequence; }},
                      [this] { return nowMs; }};

  // A frame stored: the bus posts a notification only when the last one was released.
  void Frame() {
    ++ring;
    if (notified == released) ++notified, pacer.OnNotify();
  }
  int notified = 0;
  bool Quiet() {
    return QTest::qWaitFor([&] { return !pacer.Due(); }, 60000);
  }
};

TEST_F(PacerTest, ANotificationAfterAQuietSpellIsHandledAtOnceAndReleasedWhenNothingFollows) {
  Frame();
  EXPECT_EQ(dispatched, 1);
  EXPECT_EQ(released, 0) << "kept pending for the period";
  EXPECT_TRUE(pacer.Due());
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(released, 1) << "a period without frames clears it";
  EXPECT_EQ(dispatched, 2) << "and looks at the ring once more after clearing";
  QTest::qWait(3 * kRxDispatchPeriodMs);
  EXPECT_EQ(dispatched, 2) << "nothing more without a notification";
}

TEST_F(PacerTest, WhileFramesKeepComingOneHandlingAPeriodTakesThemAll) {
  Frame();
  // Frames come while the test waits; none of them posts, the notification being pending.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        Frame();
        return dispatched >= 6;
      },
      60000));
  EXPECT_EQ(released, 0);
  EXPECT_EQ(notified, 1);
  Frame();
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(ring, 0) << "every frame handled";
  EXPECT_EQ(released, 1);
}

TEST_F(PacerTest, ANotificationSoonAfterAHandlingWaitsForTheRestOfThePeriod) {
  Frame();
  ASSERT_TRUE(Quiet());
  const int before = dispatched;
  nowMs += 1;
  Frame();
  EXPECT_EQ(dispatched, before) << "the rest of the period is waited for";
  EXPECT_TRUE(pacer.Due());
  Frame();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dispatched > before; }, 60000));
  EXPECT_EQ(ring, 0) << "one handling takes every frame that came meanwhile";
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(released, 2);
}

TEST_F(PacerTest, ARunningSequenceIsHandledFrameByFrame) {
  Frame();
  EXPECT_TRUE(pacer.Due());
  sequence = true;
  ASSERT_TRUE(Quiet()) << "the pending period ends in a release";
  EXPECT_EQ(released, 1);
  for (int i = 0; i < 3; ++i) {
    const int before = dispatched;
    Frame();
    EXPECT_EQ(dispatched, before + 1);
    EXPECT_FALSE(pacer.Due());
  }
  EXPECT_EQ(released, 4);
}

}  // namespace
}  // namespace vornix
