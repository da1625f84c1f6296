// The one-key test in its blocking form on the simulated bench, one servo
// per outcome the bench can play. The operations' clock runs twice as fast
// as real time, so the lock waits shrink (the 20 ms for the angle answer
// stays 10 ms, enough on a loaded machine); the servo turns in real time.
#include <gtest/gtest.h>

#include "session/one_key_test_sequence.h"
#include "tests/support/bench_connection.h"

namespace vornix {
namespace {

constexpr int kClockSpeedUp = 2;

struct OneKeyOnBench : testing::Test {
  OneKeyTestRecord Run(const std::string& servoLines, int rotationTimeoutMs = 40000) {
    bench = std::make_unique<BenchConnection>("[servo 1]\n" + servoLines);
    ServoSession session(bench->bus, clock);
    return RunOneKeyTest(session, 1, nullptr, rotationTimeoutMs);
  }
  int SentCount(const QString& frame) { return int(bench->SentLines().count(frame)); }

  OpClock clock{kClockSpeedUp};
  std::unique_ptr<BenchConnection> bench;
};

TEST_F(OneKeyOnBench, HealthyServoPasses) {
  const OneKeyTestRecord r = Run("");
  EXPECT_EQ(r.direction, kPass);
  EXPECT_EQ(r.sensor, kPass);
  EXPECT_LE(r.rFwd, 2);
  EXPECT_LE(r.rRev, 2);
  EXPECT_NEAR(r.nFwd, 455, 30);  // one turn in about 0.45 s at 1 kHz
  EXPECT_NEAR(r.nRev, 455, 30);
  EXPECT_EQ(r.lockPlus, kPass);
  EXPECT_EQ(r.lockMinus, kPass);
  EXPECT_EQ(r.anglePlus, 2025);
  EXPECT_EQ(r.angleMinus, -2025);
  EXPECT_EQ(r.overall, kPass);
  EXPECT_FALSE(r.stillTurning);
  EXPECT_EQ(r.version, "V1.0.2 bench servo 1");  // as the unit told it at the start
  // Its identity; forward, stop, reverse, stop; the stream on and off; both locks, both queries.
  const QStringList sent = bench->SentLines();
  EXPECT_EQ(sent,
            (QStringList{"00 01:f0 ", "00 01:a6 f4 01 ", "00 01:ee 02 00 ", "00 01:a6 00 ", "00 01:a6 00 00 ", "00 01:a6 0c fe ",
                         "00 01:a6 00 ", "00 01:a6 00 00 ", "00 01:ee 00 00 ", "00 01:a1 00 01 e8 09 ",
                         "00 01:4f 00 00 ", "00 01:a1 00 0f e8 09 ", "00 01:4f 00 00 "}));
}

TEST_F(OneKeyOnBench, ReversedServoWithoutAngleAnswersFailsDirectionAndBothLocks) {
  const OneKeyTestRecord r = Run("reversed = yes\nno_angle_reply = yes\n");
  EXPECT_EQ(r.direction, kFail);
  EXPECT_EQ(r.sensor, kFail);  // its runs fall where they should rise: nothing measured
  EXPECT_EQ(r.lockPlus, kFail);
  EXPECT_EQ(r.lockMinus, kFail);
  EXPECT_FALSE(r.anglePlus);
  EXPECT_FALSE(r.angleMinus);
  EXPECT_EQ(r.overall, kFail);
}

// A sensor distorted in one way of turning fails that figure only; a lock
// that settles 30 counts short fails that lock only.
TEST_F(OneKeyOnBench, FaultInOneDirectionFailsThatFigureOnly) {
  for (const bool forward : {true, false}) {
    const OneKeyTestRecord r = Run(forward ? "sensor_distortion = 200\nsensor_distortion_direction = forward\n"
                                             "lock_offset_plus = -30\n"
                                           : "sensor_distortion = 200\nsensor_distortion_direction = reverse\n"
                                             "lock_offset_minus = 30\n");
    EXPECT_EQ(r.direction, kPass) << forward;
    EXPECT_GT(forward ? r.rFwd : r.rRev, 10) << forward;
    EXPECT_LE(forward ? r.rRev : r.rFwd, 2) << forward;
    EXPECT_EQ(r.sensor, kFail) << forward;
    EXPECT_EQ(forward ? r.anglePlus : r.angleMinus, forward ? 1995 : -1995);
    EXPECT_EQ(r.lockPlus, forward ? kFail : kPass);
    EXPECT_EQ(r.lockMinus, forward ? kPass : kFail);
    EXPECT_EQ(r.overall, kFail);
  }
}

TEST_F(OneKeyOnBench, ServoThatDoesNotTurnTimesOutAndStillLocks) {
  // 2002 frames without a wrap end the turning half: 0.4 s at 5 kHz.
  const OneKeyTestRecord r = Run("no_motion = yes\nstream_rate_hz = 5000\n");
  EXPECT_EQ(r.direction, kFail);
  EXPECT_EQ(r.sensor, kFail);
  EXPECT_EQ(r.nFwd, 0);
  EXPECT_EQ(r.lockPlus, kPass);
  EXPECT_EQ(r.lockMinus, kPass);
  EXPECT_EQ(r.overall, kFail);
}

// A silent unit used to take the whole rotation time-out and both locks to
// fail; now its identity query fails it: asked three times, nothing else sent.
TEST_F(OneKeyOnBench, SilentServoFailsAtItsIdentityQuery) {
  const int64_t start = clock.NowUs();
  const OneKeyTestRecord r = Run("silent = yes\n");
  const int64_t tookMs = (clock.NowUs() - start) / 1000;
  EXPECT_TRUE(r.noAnswer);
  EXPECT_EQ(r.overall, kFail);
  EXPECT_EQ(r.direction, kNotJudged);
  EXPECT_EQ(r.lockPlus, kNotJudged);
  EXPECT_EQ(bench->SentLines(), (QStringList{"00 01:f0 ", "00 01:f0 ", "00 01:f0 "}));
  EXPECT_LT(tookMs, 5000) << "a silent unit is told within 5 s";
}

TEST_F(OneKeyOnBench, ServoThatIgnoresTheStopIsStoppedOnceAndTimesOut) {
  // 114 frames a turn at 250 Hz: the wraps after the stop come before the
  // test's 150 quiet frames, so it waits on in its forward stop step.
  const OneKeyTestRecord r = Run("ignore_stop = yes\nstream_rate_hz = 250\n", 6000);
  EXPECT_EQ(r.direction, kFail);
  EXPECT_EQ(r.sensor, kFail);
  EXPECT_GT(r.nFwd, 100);
  EXPECT_EQ(r.nRev, 0);
  EXPECT_EQ(r.overall, kFail);
  EXPECT_EQ(SentCount("00 01:a6 00 00 "), 1);
}

// Both used to pass: every wrap counted the right way, and the locks end
// the turning. The frames after each stop must come to rest.
TEST_F(OneKeyOnBench, ServoStillTurningAfterTheStopFailsTheDirection) {
  for (const char* fault : {"ignore_stop = yes\n", "coast_ms = 600\n"}) {
    const OneKeyTestRecord r = Run(fault);
    EXPECT_EQ(r.direction, kFail) << fault;
    EXPECT_TRUE(r.stillTurning) << fault;
    EXPECT_EQ(r.sensor, kPass) << fault;
    EXPECT_EQ(r.lockPlus, kPass) << fault;
    EXPECT_EQ(r.overall, kFail) << fault;
  }
}

}  // namespace
}  // namespace vornix
