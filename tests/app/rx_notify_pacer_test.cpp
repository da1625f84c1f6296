#include "app/rx_notify_pacer.h"

#include <gtest/gtest.h>

#include <QTest>

namespace vornix {
namespace {

// A clock the test moves; the pacer's timer still runs in real time.
struct PacerTest : testing::Test {
  int64_t nowMs = 1000;
  int handled = 0;
  RxNotifyPacer pacer{[this] { ++handled; }, [this] { return nowMs; }};
};

TEST_F(PacerTest, ANotificationAfterAQuietSpellIsHandledAtOnce) {
  pacer.OnNotify();
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(pacer.Due());
  nowMs += kRxDispatchPeriodMs;
  pacer.OnNotify();
  EXPECT_EQ(handled, 2) << "a whole period later";
}

TEST_F(PacerTest, NotificationsInsideAPeriodMakeOneLaterHandling) {
  pacer.OnNotify();
  nowMs += 1;
  pacer.OnNotify();
  pacer.OnNotify();
  EXPECT_EQ(handled, 1) << "the rest of the period is waited for";
  EXPECT_TRUE(pacer.Due());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pacer.Due(); }, 60000));
  EXPECT_EQ(handled, 2) << "one handling takes every frame that came meanwhile";
  QTest::qWait(3 * kRxDispatchPeriodMs);
  EXPECT_EQ(handled, 2) << "nothing more without a notification";
}

TEST_F(PacerTest, ARunningSequenceIsHandledFrameByFrame) {
  pacer.OnNotify();
  pacer.OnNotify(true);
  EXPECT_EQ(handled, 2);
  nowMs += 1;
  pacer.OnNotify();
  EXPECT_TRUE(pacer.Due());
  pacer.OnNotify(true);
  EXPECT_EQ(handled, 3);
  EXPECT_FALSE(pacer.Due()) << "the waiting handling was the one just done";
}

}  // namespace
}  // namespace vornix
