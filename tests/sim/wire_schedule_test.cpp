// The bench's wire: a frame takes the first gap that fits it, also one
// before a stretch that begins later.
#include "sim/wire_schedule.h"

#include <gtest/gtest.h>

namespace vornix::sim {
namespace {

TEST(WireSchedule, AFrameTakesTheFirstGapLongEnoughForIt) {
  WireSchedule wire;
  EXPECT_EQ(wire.Reserve(0, 100), 100);   // a frame
  EXPECT_EQ(wire.Reserve(400, 50), 450);  // a frame ready later
  EXPECT_EQ(wire.EndIfReserved(100, 150), 250) << "a look reserves nothing";
  EXPECT_EQ(wire.Reserve(100, 150), 250);  // another frame fits before it
  EXPECT_EQ(wire.Reserve(250, 200), 650);  // this one does not: it follows
  EXPECT_EQ(wire.Reserve(50, 10), 260);    // ready while the wire is busy: the first gap after
  wire.Forget(460);
  EXPECT_EQ(wire.Reserve(460, 20), 670) << "a stretch not yet over is kept";
}

}  // namespace
}  // namespace vornix::sim
