// The one-key test's frame-driven half, driven by a small shaft model (or by
// scripted positions) instead of a servo: one Step per status frame.
#include "rx/rotation_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace vornix {
namespace {

// Turns by a fixed number of counts per status frame in the commanded
// direction and reports the (optionally distorted) 12-bit reading.
struct ShaftModel : RotationTestHost {
  MotionState motion;
  RotationTest test{motion, *this};
  int position = 100;
  int forwardStep = 9, reverseStep = 9;  // counts per frame: about 455 frames a turn
  int sign = 1;                          // -1: turns the other way from the one commanded
  bool ignoresStop = false;
  std::function<int(int position)> reading = [](int p) { return p; };

  std::vector<std::string> commands;
  std::vector<uint8_t> directionJudgements;
  std::vector<std::string> sensorTexts;
  int streamStops = 0, lockStarts = 0;
  std::function<void()> onDirectionJudged;
  int turning = 0;  // counts per frame the shaft turns now

  void CommandStop() override {
    motion = {MotionDirection::Stopped, 0};
    commands.push_back("stop");
    if (!ignoresStop) turning = 0;
  }
  void CommandReverse() override {
    motion = {MotionDirection::Reverse, 0};
    commands.push_back("reverse");
    turning = -sign * reverseStep;
  }
  void StopStatusStream() override { ++streamStops; }
  void StartLockTests() override { ++lockStarts; }
  void DirectionJudged(uint8_t verdict) override {
    directionJudgements.push_back(verdict);
    if (onDirectionJudged) onDirectionJudged();
  }
  void SensorJudged(uint8_t, std::string_view text) override { sensorTexts.emplace_back(text); }

  void Start() {
    test.Begin();
    motion = {MotionDirection::Forward, 0};
    turning = sign * forwardStep;
  }
  // Frames until the test ended (or `limit`).
  int Run(int limit = 20000) {
    for (int frames = 0; frames < limit; ++frames) {
      if (!test.OneKeyTestRunning()) return frames;
      position = ((position + turning) % 4096 + 4096) % 4096;
      test.Step(reading(position) & 0xFFF);
    }
    return limit;
  }
};

TEST(RotationTest, HealthyServoPassesBothVerdicts) {
  ShaftModel m;
  m.Start();
  m.Run();
  EXPECT_FALSE(m.test.OneKeyTestRunning());
  EXPECT_EQ(m.commands, (std::vector<std::string>{"stop", "reverse", "stop"}));
  // The first wrap after the start only arms the test: two forward wraps and
  // the two reverse ones are judged.
  EXPECT_EQ(m.directionJudgements, (std::vector<uint8_t>(4, kPass)));
  EXPECT_EQ(m.test.DirectionVerdict(), kPass);
  EXPECT_EQ(m.test.SensorVerdict(), kPass);
  EXPECT_EQ(m.sensorTexts, (std::vector<std::string>{">00/1000\\00<"}));
  EXPECT_NEAR(m.test.ForwardSamples(), 4096 / 9, 1);
  EXPECT_NEAR(m.test.ReverseSamples(), 4096 / 9, 1);
  EXPECT_EQ(m.streamStops, 1);
  EXPECT_EQ(m.lockStarts, 1);
  EXPECT_EQ(m.test.CurrentStep(), 0);
  EXPECT_FALSE(m.test.StillTurningAfterStop());
}

// A unit that turns on after the stop used to pass: its wraps all counted the
// right way. The frames after each stop must come to rest.
TEST(RotationTest, ServoStillTurningAfterTheStopFailsTheDirection) {
  ShaftModel m;
  m.ignoresStop = true;
  m.Start();
  m.Run();
  EXPECT_FALSE(m.test.OneKeyTestRunning());
  EXPECT_EQ(m.commands, (std::vector<std::string>{"stop", "reverse", "stop"}));
  EXPECT_EQ(m.test.DirectionVerdict(), kFail);
  EXPECT_TRUE(m.test.StillTurningAfterStop());
  ASSERT_FALSE(m.directionJudgements.empty());
  EXPECT_EQ(m.directionJudgements.back(), kFail);
  EXPECT_EQ(m.test.SensorVerdict(), kPass);  // the revolutions themselves were even
  EXPECT_EQ(m.lockStarts, 1);

  m.ignoresStop = false;  // the next unit stops: nothing of the last one stays
  m.Start();
  m.Run();
  EXPECT_EQ(m.test.DirectionVerdict(), kPass);
  EXPECT_FALSE(m.test.StillTurningAfterStop());
}

TEST(RotationTest, ReversedServoFailsDirectionAndSensor) {
  ShaftModel m;
  m.sign = -1;
  m.Start();
  m.Run();
  EXPECT_EQ(m.test.DirectionVerdict(), kFail);
  // Falling samples analysed as forward find no run to measure: no passing 0.
  EXPECT_EQ(m.test.ForwardResult(), 0);
  EXPECT_EQ(m.test.SensorVerdict(), kFail);
  EXPECT_EQ(m.lockStarts, 1);
}

TEST(RotationTest, DirectionFailedOnAnEarlyWrapStaysFailed) {
  ShaftModel m;
  m.sign = -1;
  // After the first judged wrap the shaft turns the right way for the rest of the test.
  m.onDirectionJudged = [&m] {
    m.sign = 1;
    if (m.motion.direction == MotionDirection::Forward) m.turning = m.forwardStep;
  };
  m.Start();
  m.Run();
  ASSERT_GE(m.directionJudgements.size(), 2u);
  EXPECT_EQ(m.directionJudgements, std::vector<uint8_t>(m.directionJudgements.size(), kFail));
  EXPECT_EQ(m.test.DirectionVerdict(), kFail);
}

TEST(RotationTest, TooSlowServoTimesOutOnTheFrame2002) {
  ShaftModel m;
  m.forwardStep = 1;  // 4096 frames a turn
  m.Start();
  EXPECT_EQ(m.Run(), 2002);
  EXPECT_EQ(m.test.DirectionVerdict(), kFail);
  EXPECT_EQ(m.test.SensorVerdict(), kFail);
  EXPECT_EQ(m.directionJudgements, std::vector<uint8_t>{kFail});
  EXPECT_EQ(m.sensorTexts, std::vector<std::string>{""});  // repainted without figures
  EXPECT_EQ(m.streamStops, 1);
  EXPECT_EQ(m.lockStarts, 1);
}

TEST(RotationTest, NonLinearSensorInOneDirectionFailsWithItsFigures) {
  ShaftModel m;
  m.reading = [&m](int p) {
    if (m.motion.direction != MotionDirection::Forward) return p;
    return int(std::lround(p + 200 * std::sin(2 * std::numbers::pi * p / 4096.0)));
  };
  m.Start();
  m.Run();
  EXPECT_EQ(m.test.DirectionVerdict(), kPass);
  EXPECT_GT(m.test.ForwardResult(), 10);
  EXPECT_LE(m.test.ReverseResult(), 1);
  EXPECT_EQ(m.test.SensorVerdict(), kFail);
  char text[32];
  std::snprintf(text, sizeof text, ">%02d/1000\\%02d<", m.test.ForwardResult(), m.test.ReverseResult());
  EXPECT_EQ(m.sensorTexts, std::vector<std::string>{text});
}

TEST(RotationTest, RevolutionsOfVeryDifferentLengthFailWithTheirCounts) {
  ShaftModel m;
  m.reverseStep = 13;  // about 315 frames against 455
  m.Start();
  m.Run();
  EXPECT_EQ(m.test.SensorVerdict(), kFail);
  const std::string counts =
      std::to_string(m.test.ForwardSamples()) + "/||\\" + std::to_string(m.test.ReverseSamples());
  EXPECT_EQ(m.sensorTexts, std::vector<std::string>{counts});
}

// A servo that turns on after the stop, with a revolution shorter than the
// 150 frames the test waits for: every second wrap brings phase 2 again. The
// revolution is analysed once and the stop given once; the test waits on
// until the caller's time-out ends it.
TEST(RotationTest, CoastingWrapsAfterTheStopDoNotAnalyseAgain) {
  ShaftModel m;
  m.forwardStep = 40;  // about 102 frames a turn
  m.ignoresStop = true;
  m.Start();
  EXPECT_EQ(m.Run(5000), 5000);
  EXPECT_EQ(m.commands, std::vector<std::string>{"stop"});
  EXPECT_EQ(m.test.CurrentStep(), 2);
  m.test.Expire();
  EXPECT_FALSE(m.test.OneKeyTestRunning());
  EXPECT_EQ(m.test.DirectionVerdict(), kFail);
  EXPECT_EQ(m.test.SensorVerdict(), kFail);
  EXPECT_EQ(m.lockStarts, 1);
}

// The results of an earlier unit used to stay when a test started, so a test
// whose forward revolution was never analysed passed on the earlier figures.
TEST(RotationTest, StalePassFromAnEarlierUnit) {
  ShaftModel m;
  m.Start();
  m.Run();
  ASSERT_EQ(m.test.SensorVerdict(), kPass);

  // The next unit: its forward revolution yields four samples, then it stands still.
  m.test.Begin();
  m.motion = {MotionDirection::Forward, 0};
  auto step = [&m](int p, int times = 1) {
    for (int i = 0; i < times && m.test.OneKeyTestRunning(); ++i) m.test.Step(p);
  };
  for (int p : {3000, 500, 1500, 2500, 3500, 400, 1400, 2400, 3400, 300}) step(p);
  step(300, 152);
  ASSERT_EQ(m.motion.direction, MotionDirection::Reverse);
  step(3000);
  for (int p = 2990; p > 10; p -= 10) step(p);
  step(4000);
  for (int p = 3990; p > 3900; p -= 10) step(p);
  step(3900, 152);
  ASSERT_FALSE(m.test.OneKeyTestRunning());
  EXPECT_EQ(m.test.ForwardSamples(), 4);
  EXPECT_EQ(m.test.ForwardResult(), 0);
  EXPECT_EQ(m.test.SensorVerdict(), kFail);
}

TEST(RotationTest, SensorJudgement) {
  RotationAnalysis measured;
  measured.measured = true;
  RotationAnalysis empty;  // a = N - 1: nothing measured
  struct Case {
    const char* name;
    const RotationAnalysis *forward, *reverse;
    int rFwd, rRev, nFwd, nRev;
    uint8_t verdict;
    const char* text;
  } cases[] = {
      {"ten on both sides passes", &measured, &measured, 10, 10, 455, 455, kPass, ">10/1000\\10<"},
      {"eleven forward fails", &measured, &measured, 11, 10, 455, 455, kFail, ">11/1000\\10<"},
      {"eleven reverse fails", &measured, &measured, 10, 11, 455, 455, kFail, ">10/1000\\11<"},
      {"35 of 235 apart keeps the figures", &measured, &measured, 5, 7, 100, 135, kPass, ">05/1000\\07<"},
      {"36 of 236 apart shows the counts", &measured, &measured, 5, 7, 100, 136, kFail, "100/||\\136"},
      // The counts of the described label example are only 118 / 942 = 12.5 % apart.
      {"412 and 530 keep the figures", &measured, &measured, 5, 7, 412, 530, kPass, ">05/1000\\07<"},
      {"412 and 600 show the counts", &measured, &measured, 5, 7, 412, 600, kFail, "412/||\\600"},
      {"nothing measured forward", &empty, &measured, 0, 0, 455, 455, kFail, ">00/1000\\00<"},
      {"reverse never analysed", &measured, nullptr, 0, 0, 455, 455, kFail, ">00/1000\\00<"},
  };
  for (const Case& c : cases) {
    const RotationTest::SensorJudgement j =
        RotationTest::JudgeSensor(c.forward, c.rFwd, c.reverse, c.rRev, c.nFwd, c.nRev);
    EXPECT_EQ(j.verdict, c.verdict) << c.name;
    EXPECT_EQ(j.text, c.text) << c.name;
  }
}

}  // namespace
}  // namespace vornix
