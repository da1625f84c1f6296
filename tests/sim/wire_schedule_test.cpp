// The bench's wire: a frame takes the first gap that fits it, also one
// before an answer that still waits out its servo's latency.
#include "sim/wire_schedule.h"

#include <gtest/gtest.h>

namespace vornix::sim {
namespace {

TEST(WireSchedule, AFrameTakesTheFirstGapLongEnoughForIt) {
  WireSchedule wire;
  EXPECT_EQ(wire.Reserve(0, 100), 100);    // the request
  EXPECT_EQ(wire.Reserve(400, 50), 450);   // its answer, after 300 us of latency
  EXPECT_EQ(wire.Reserve(100, 150), 250);  // another servo's request fits before that answer
  EXPECT_EQ(wire.Reserve(250, 200), 650);  // this one does not: it follows the answer
  EXPECT_EQ(wire.Reserve(50, 10), 260);    // ready while the wire is busy: the first gap after
  wire.Forget(460);
  EXPECT_EQ(wire.Reserve(460, 20), 670) << "a stretch not yet over is kept";
}

}  // namespace
}  // namespace vornix::sim
