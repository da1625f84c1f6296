// The MIT sine run and the leg's joint frames on the simulated bench, over
// the tool's own transport: the frames the bench received and when.
#include "ops/mit_sine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

#include "ops/joint_angles.h"
#include "tests/support/bench_connection.h"

namespace vornix {
namespace {

using Received = sim::SimulatedBus::ReceivedFrame;

// Special frames differ from one another in their last byte, so the tests compare all eight bytes.
const MitBytes kExit = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD};
const MitBytes kEnter = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC};

// Meant for frames of length 8; the data array has room for more, and the rest is ignored.
MitBytes BytesOf(const CanFrame& f) {
  MitBytes b{};
  std::copy(f.data.begin(), f.data.begin() + 8, b.begin());
  return b;
}
// The setpoints of a motion command over the default ranges.
float P(const MitBytes& b) { return -12.56637f + float(uint32_t(b[0]) << 8 | b[1]) * 25.13274f / 65535.0f; }
// Velocity 0 lies at the centre of -30..30 and has the code 2047, which the tests use as their
// zero point.
uint32_t VCode(const MitBytes& b) { return uint32_t(b[2]) << 4 | b[3] >> 4; }
uint32_t KdCode(const MitBytes& b) { return uint32_t(b[5]) << 4 | b[6] >> 4; }
uint32_t TCode(const MitBytes& b) { return uint32_t(b[6] & 0xF) << 8 | b[7]; }

// Each test adjusts settings and options, calls Run, then compares three views of the run: its
// result, the reports in updates and the frames in the bench's history.
struct MitSine : testing::Test {
  // What the run reported, collected from its thread.
  struct Updates {
    // Guards the vector while reports are added; the tests read it directly only after the run has
    // returned.
    std::mutex guard;
    std::vector<MitSineUpdate> all;
    void Add(const MitSineUpdate& u) {
      std::lock_guard lock(guard);
      all.push_back(u);
    }
    size_t Count() {
      std::lock_guard lock(guard);
      return all.size();
    }
  };

  // Runs to its end on this thread; the clock `speedUp` times real time.
  MitSineResult Run(int speedUp = 20) {
    OpClock clock(speedUp);
    // A second Run in the same test starts with an empty history, but updates keeps the reports of
    // both.
    bench.bench.ClearHistory();
    return RunMitSine(OpContext{bench.bus, clock, nullptr}, settings, options,
                      [this](const MitSineUpdate& u) { updates.Add(u); });
  }
  // The 8-byte frames servo 1 received, in order.
  std::vector<Received> MitFrames() {
    std::vector<Received> out;
    // Leaves out frames of other lengths or for other identifiers, so the indexes in the tests
    // count the run's own frames only.
    for (const Received& r : bench.bench.History())
      if (r.frame.length == 8 && r.frame.Identifier() == 1) out.push_back(r);
    return out;
  }

  BenchConnection bench;
  // All settings but the servo number keep their defaults; the tests build on those, such as the
  // range up to 3.14 and the interval of 10 ms.
  MitSineSettings settings = [] {
    MitSineSettings s;
    s.servo = 1;
    return s;
  }();
  // The switches are set through store(), and one test does so from the report callback in the
  // middle of a run.
  MitSineOptions options;
  Updates updates;
};

TEST_F(MitSine, DefaultsPrepareThenSendOnePeriodAndRampDown) {
  const MitSineResult result = Run();
  EXPECT_EQ(result.motionFrames, 200);
  EXPECT_EQ(result.rampFrames, 11);
  const std::vector<Received> frames = MitFrames();
  // Index map for the checks below: 0 to 2 prepare, 3 to 202 are the 200 steps of the period, 203
  // to 213 the ramp.
  ASSERT_EQ(frames.size(), 3u + 200 + 11);
  EXPECT_EQ(BytesOf(frames[0].frame), kExit);
  EXPECT_EQ(BytesOf(frames[1].frame), (MitBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFE})) << "forced to 0";
  EXPECT_EQ(BytesOf(frames[2].frame), kEnter);
  const MitBytes first = BytesOf(frames[3].frame);
  EXPECT_NEAR(P(first), 0.0f, 0.001f);
  // A quarter of the 200 steps, 50, takes the sine from its centre to the top; each frame is
  // compared with the one before it.
  for (int step = 1; step <= 50; ++step)
    EXPECT_GT(P(BytesOf(frames[3 + step].frame)), P(BytesOf(frames[2 + step].frame))) << "rising at step " << step;
  EXPECT_NEAR(P(BytesOf(frames[3 + 50].frame)), 3.14f, 0.001f) << "the top at step 50";
  EXPECT_LT(P(BytesOf(frames[3 + 51].frame)), P(BytesOf(frames[3 + 50].frame)));
  // The ramp holds the last position and halves the velocity ten times, then sends velocity 0.
  const MitBytes last = BytesOf(frames[3 + 199].frame);
  // The codes are unsigned, so the smaller is taken from the larger; a plain difference would wrap
  // on one side of zero.
  uint32_t previousDistance = VCode(last) > 2047 ? VCode(last) - 2047 : 2047 - VCode(last);
  for (int i = 0; i < 10; ++i) {
    const MitBytes ramp = BytesOf(frames[203 + i].frame);
    EXPECT_EQ(P(ramp), P(last));
    const uint32_t distance = VCode(ramp) > 2047 ? VCode(ramp) - 2047 : 2047 - VCode(ramp);
    // Not strictly less: once halving moves the velocity by less than one code step, neighbouring
    // frames can carry the same code.
    EXPECT_LE(distance, previousDistance);
    previousDistance = distance;
  }
  EXPECT_EQ(VCode(BytesOf(frames.back().frame)), 2047u) << "velocity 0 over -30..30";
  EXPECT_TRUE(bench.bench.InMitMode(1)) << "the run leaves the motor in motor mode";
  // Every frame was reported, the last one as its command text.
  ASSERT_EQ(updates.Count(), frames.size());
  EXPECT_EQ(updates.all.back().commandText, MitCommandText(BytesOf(frames.back().frame)));
}

TEST_F(MitSine, StopAngleEndsTheStepsBeforeTheFrameThatReachesIt) {
  settings.stopAngle = 1.0f;
  const MitSineResult result = Run();
  const std::vector<Received> frames = MitFrames();
  ASSERT_EQ(frames.size(), 3u + result.motionFrames + result.rampFrames);
  ASSERT_GT(result.motionFrames, 0);
  EXPECT_EQ(result.rampFrames, 11);
  // Index 2 + motionFrames is the last step frame, as three preparation frames come first; the
  // next index is the first ramp frame.
  EXPECT_LT(P(BytesOf(frames[2 + result.motionFrames].frame)), 1.0f) << "the last step frame is still below";
  EXPECT_GE(P(BytesOf(frames[3 + result.motionFrames].frame)), 1.0f) << "the ramp carries the first P at or above";
}

TEST_F(MitSine, StopAngleOutsideTheRangeIsClampedAndShown) {
  settings.stopAngle = 5;
  const MitSineResult result = Run();
  ASSERT_FALSE(updates.all.empty());
  EXPECT_EQ(updates.all.back().stopAngle, 3.14f);
  // Steps 0 to 49 are sent. Step 50 reaches the clamped angle and ends the steps before its own
  // frame goes out.
  EXPECT_EQ(result.motionFrames, 50) << "the wave reaches 3.14 at step 50";
}

TEST_F(MitSine, StopAngleAtTheStartEndsAtOnceAndRampsOnlyAGivenVelocity) {
  settings.range1 = -1;
  settings.range2 = 3;
  // The centre of -1..3 is 1, so the very first position already meets the stop angle and no step
  // is sent.
  settings.stopAngle = 1;  // the centre, where the wave starts
  MitSineResult result = Run();
  EXPECT_EQ(result.motionFrames, 0);
  EXPECT_EQ(result.rampFrames, 0) << "the velocity target read from the dialog is 0";
  // With no step sent, the ramp has only the velocity target of the settings to bring down: 2
  // gives the full 11 frames, where 0 gave none.
  Channel(settings.channels, MitChannelIndex::V).target = 2;
  result = Run();
  EXPECT_EQ(result.motionFrames, 0);
  EXPECT_EQ(result.rampFrames, 11);
}

TEST_F(MitSine, ClearingTheLoopEndsTheRunAtTheEndOfItsPeriod) {
  options.loop.store(true);
  OpClock clock(20);
  int sent = 0;
  const MitSineResult result =
      RunMitSine(OpContext{bench.bus, clock, nullptr}, settings, options, [&](const MitSineUpdate&) {
        // Reports come once per frame, so after the 3 preparation frames this one is step frame
        // 250, a quarter into the second period. The flag must not cut that period short: 2 x 200
        // = 400.
        if (++sent == 3 + 250) options.loop.store(false);
      });
  EXPECT_EQ(result.motionFrames, 400) << "the second period runs to its end";
  EXPECT_EQ(result.rampFrames, 11);
}

TEST_F(MitSine, OneSidedStartsAtRange1AndReachesRange2HalfWay) {
  settings.range1 = 0;
  settings.range2 = 2;
  settings.style = MitSineStyle::OneSided;
  Run();
  const std::vector<Received> frames = MitFrames();
  ASSERT_GE(frames.size(), 3u + 200);
  EXPECT_EQ(BytesOf(frames[1].frame), (MitBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFE}));
  EXPECT_EQ(updates.all[1].expectedPosition, 0.0f);
  EXPECT_NEAR(P(BytesOf(frames[3].frame)), 0.0f, 0.001f);
  // A one-sided wave covers the range and returns within one period, so it is at range2 after 100
  // of the 200 steps.
  EXPECT_NEAR(P(BytesOf(frames[3 + 100].frame)), 2.0f, 0.001f);
}

TEST_F(MitSine, FeedForwardOptionsShapeEveryFrame) {
  options.velocityFeedForward.store(true);
  options.torqueFeedForward.store(true);
  // A stop angle of 0 sets no stop: the wave starts at 0, and still all 200 steps are sent.
  settings.stopAngle = 0;
  Run();
  const std::vector<Received> frames = MitFrames();
  ASSERT_EQ(frames.size(), 3u + 200 + 11);
  for (size_t i = 3; i < 3 + 200; ++i) {
    const MitBytes b = BytesOf(frames[i].frame);
    // 4 / 100 x 4095 = 163.8, truncated.
    EXPECT_EQ(KdCode(b), 163u) << "KD 4.0 over 0..100";
    // Over -30..30 a torque of 0.6 gives 30.6 / 60 x 4095 = 2088.4 and -0.6 gives 2006.5, both
    // truncated. Velocity 0 has the code 2047 and counts as positive.
    EXPECT_EQ(TCode(b), VCode(b) >= 2047 ? 2088u : 2006u) << "torque 0.6 with the velocity's sign, step " << i - 3;
  }
}

TEST_F(MitSine, IntervalOfZeroOrBelowRunsAsOneMillisecond) {
  settings.intervalMs = -5;
  const auto start = std::chrono::steady_clock::now();
  // At real speed, so that the limit below measures the true length of the pauses.
  const MitSineResult result = Run(1);
  EXPECT_EQ(result.rampFrames, 11);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "no 49-day ramp sleep";
}

TEST_F(MitSine, StepsArePacedByIntervalLessTwoAndTheRampByTheInterval) {
  settings.stopAngle = 1.0f;  // about ten steps
  const MitSineResult result = Run(1);
  const std::vector<Received> frames = MitFrames();
  ASSERT_EQ(frames.size(), 3u + result.motionFrames + result.rampFrames);
  // The gap before frame i, in milliseconds; gapMs(1) is the pause that followed frame 0.
  auto gapMs = [&](size_t i) { return double(frames[i].atUs - frames[i - 1].atUs) / 1000.0; };
  EXPECT_GE(gapMs(1), 500 - 1) << "after MitExitMotor";
  EXPECT_GE(gapMs(2), 100 - 1) << "after MitForcedPosition";
  EXPECT_GE(gapMs(3), 200 - 1) << "after MitEnterMotor";
  // Only lower bounds are checked, with half a millisecond of tolerance, because a busy machine
  // can lengthen a pause. The first ramp frame, index 3 + motionFrames, belongs to neither loop.
  for (int i = 4; i < 3 + result.motionFrames; ++i) EXPECT_GE(gapMs(i), 8 - 0.5) << "step " << i - 3;
  for (size_t i = 4 + result.motionFrames; i < frames.size(); ++i) EXPECT_GE(gapMs(i), 10 - 0.5) << "ramp " << i;
}

TEST_F(MitSine, SettingsWithoutFiniteWaveAreRefused) {
  settings.range1 = -3e38f;
  settings.range2 = 3e38f;
  // Each bound fits a float, but their distance of 6e38 does not, so the second one is named.
  EXPECT_EQ(CheckMitSine(settings), MitSineProblem::Range2);
  const MitSineResult result = Run();
  EXPECT_EQ(result.motionFrames, 0);
  EXPECT_TRUE(MitFrames().empty()) << "nothing sent";
  settings.range1 = 1e30f;
  settings.range2 = 1e30f;
  EXPECT_EQ(CheckMitSine(settings), MitSineProblem::Range1) << "a start position without a position code";
}

TEST(LegAngles, ExitMotorToEveryServoThenTheThreeJoints10msApart) {
  BenchConnection bench;
  bench.bench.ClearHistory();
  // The codes go out low byte first after the 43: 15 degrees is 0x0555, sent as 55 05, and 318 is
  // 0x7111, sent as 11 71.
  ASSERT_TRUE(SetLegAngles(OpContext{bench.bus, bench.clock, nullptr}, {15, 0, 318}, AngleUnit::Degrees));
  EXPECT_EQ(bench.SentLines(),
            (QStringList{"00 00:ff ff ff ff ff ff ff fd ", "00 01:43 55 05 ", "00 02:43 00 00 ", "00 03:43 11 71 "}));
  const std::vector<Received> history = bench.bench.History();
  ASSERT_EQ(history.size(), 4u);
  for (size_t i = 1; i < history.size(); ++i)
    EXPECT_GE(history[i].atUs - history[i - 1].atUs, 10'000 - 500) << "frame " << i;
}

TEST(LegAngles, AnAngleWithoutCodeSendsNothing) {
  BenchConnection bench;
  // Only the middle angle is bad, yet not even the exit frame goes out: all three codes must exist
  // before the first frame is sent.
  EXPECT_FALSE(SetLegAngles(OpContext{bench.bus, bench.clock, nullptr}, {15, 1e30f, 318}, AngleUnit::Degrees));
  EXPECT_TRUE(bench.SentLines().isEmpty());
}

}  // namespace
}  // namespace vornix
