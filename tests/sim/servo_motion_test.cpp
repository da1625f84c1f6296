// The servo's motion as its status stream shows it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sim/servo_test_support.h"

namespace vornix::sim::test {
namespace {

struct Observed {
  std::vector<int> positions;
  std::vector<int> framesPerTurn;  // frames between consecutive wraps
};

// Splits a stream into turns. A jump of more than 2048, half of the 4096 counts, is taken as the
// wrap, for example 4090 to 3. `sinceWrap` stays at -1 until the first wrap, so the partial turns
// at both ends are not recorded. The wrapping frame itself is not counted: wraps 455 frames apart
// record 454.
Observed Observe(HandDrivenServo& bench, int64_t us) {
  Observed run;
  int sinceWrap = -1;
  for (const CanFrame& f : bench.StreamFor(us)) {
    const int p = Unpack(f).p;
    if (!run.positions.empty() && std::abs(p - run.positions.back()) > 2048) {
      if (sinceWrap >= 0) run.framesPerTurn.push_back(sinceWrap);
      sinceWrap = 0;
    } else if (sinceWrap >= 0) {
      ++sinceWrap;
    }
    run.positions.push_back(p);
  }
  return run;
}

// Counts the steps in one direction. Wraps are left out because their sign is opposite to the
// motion, and frames at standstill count for neither direction.
int Steps(const Observed& run, bool up) {
  int n = 0;
  for (size_t k = 1; k < run.positions.size(); ++k) {
    const int d = run.positions[k] - run.positions[k - 1];
    if (std::abs(d) < 2048 && (up ? d > 0 : d < 0)) ++n;
  }
  return n;
}

// Forces id 1, whatever the configuration says, because the tests here address their commands to
// 1. The stream is already running when the servo is returned.
HandDrivenServo Streaming(ServoConfig c = {}, int maxFrameData = 8) {
  c.id = 1;
  HandDrivenServo bench(std::move(c), maxFrameData);
  bench.Send(Command(1, {0xEE, 0x02, 0x00}));
  return bench;
}

TEST(ServoMotion, ForwardCountsUpAndWrapsInFourToFiveHundredFrames) {
  auto bench = Streaming();
  // The speed follows the command byte low byte first: 0x01F4 = 500.
  bench.Send(Command(1, {0xA6, 0xF4, 0x01}));
  const Observed run = Observe(bench, 3000000);
  EXPECT_EQ(run.positions.size(), 3000u) << "1 kHz by default";
  // At 9000 counts a second a turn takes about 455 frames, so three seconds hold some six wraps
  // and about five full turns between them.
  ASSERT_GE(run.framesPerTurn.size(), 4u);
  for (int n : run.framesPerTurn) {
    EXPECT_GE(n, 400);
    EXPECT_LE(n, 500);
  }
  // 3000 frames make 2999 steps; the margin covers the wraps and the run-up from standstill.
  EXPECT_GT(Steps(run, true), 2900);
  EXPECT_EQ(Unpack(bench.StreamFor(1000).back()).v, 500);
}

TEST(ServoMotion, DirectionFollowsTheCommandUnlessReversed) {
  // 0xFE0C is -500 in 16 bits, so the last case reverses a reverse command and counts up again.
  struct Case {
    std::initializer_list<uint8_t> speed;
    bool reversed;
    bool countsUp;
  } cases[] = {
      {{0xA6, 0xF4, 0x01}, false, true},
      {{0xA6, 0x0C, 0xFE}, false, false},
      {{0xA6, 0xF4, 0x01}, true, false},
      {{0xA6, 0x0C, 0xFE}, true, true},
  };
  for (const auto& c : cases) {
    ServoConfig config;
    config.faults.reversed = c.reversed;
    auto bench = Streaming(config);
    bench.Send(Command(1, c.speed));
    const Observed run = Observe(bench, 1000000);
    EXPECT_GT(Steps(run, c.countsUp), 950) << "reversed " << c.reversed;
  }
}

TEST(ServoMotion, StopCoastsBrieflyThenStands) {
  auto bench = Streaming();
  bench.Send(Command(1, {0xA6, 0xF4, 0x01}));
  bench.Wait(500000);
  const int before = Unpack(bench.StreamFor(1000).back()).p;
  bench.Send(Command(1, {0xA6, 0x00}));
  bench.Send(Command(1, {0xA6, 0x00, 0x00}));
  const Observed coast = Observe(bench, 200000);
  // Adding 4096 before the remainder carries the distance over a wrap: from 4000 to 100 gives 196.
  // This holds only while the shaft coasts forward by less than one turn.
  const int travelled = (coast.positions.back() - before + 4096) % 4096;
  EXPECT_GT(travelled, 50);
  EXPECT_LT(travelled, 400);
  // Starts 200 ms after the stop, when the coasting has to be over, so all positions must be
  // equal.
  const Observed still = Observe(bench, 100000);
  EXPECT_EQ(*std::min_element(still.positions.begin(), still.positions.end()),
            *std::max_element(still.positions.begin(), still.positions.end()));
}

// Largest minus smallest step between frames over one turn at speed `lo hi`.
int StepSpread(const ServoConfig& config, uint8_t lo = 0xF4, uint8_t hi = 0x01) {
  auto bench = Streaming(config);
  bench.Send(Command(1, {0xA6, lo, hi}));
  // Lets the shaft reach its speed first; the smaller steps of the run-up would otherwise count as
  // unevenness.
  bench.Wait(100000);
  // 460 frames of about 9 counts make 4140, just over one turn, so every part of the sensor is
  // passed.
  const Observed run = Observe(bench, 460000);
  // Both start beyond any step that gets past the wrap check, so the first step replaces them.
  int low = 4096, high = -4096;
  for (size_t k = 1; k < run.positions.size(); ++k) {
    const int d = run.positions[k] - run.positions[k - 1];
    if (std::abs(d) > 2048) continue;
    low = std::min(low, d);
    high = std::max(high, d);
  }
  return high - low;
}

TEST(ServoMotion, DistortedSensorAdvancesUnevenly) {
  auto spread = [](uint32_t distortion) {
    ServoConfig config;
    config.faults.sensorDistortion = distortion;
    return StepSpread(config);
  };
  // Even an undistorted sensor may vary by one count, because positions are whole numbers.
  EXPECT_LE(spread(0), 1);
  EXPECT_GE(spread(200), 4);
}

TEST(ServoStream, RateAndFormFollowTheConfigurationAndTheLink) {
  // With room for 64 bytes the length depends on the kind of servo: 8, 24 or 32. With room for 8,
  // each kind listed falls back to the 8-byte form.
  struct Case {
    ServoKind kind;
    int maxFrameData;
    uint32_t rate;
    int length;
  } cases[] = {
      {ServoKind::kPlain, 64, 1000, 8},  {ServoKind::kChannel, 64, 1000, 24}, {ServoKind::kTactile, 64, 500, 32},
      {ServoKind::kChannel, 8, 1000, 8}, {ServoKind::kTactile, 8, 200, 8},
  };
  for (const auto& c : cases) {
    ServoConfig config;
    config.kind = c.kind;
    config.streamRateHz = c.rate;
    auto bench = Streaming(config, c.maxFrameData);
    const auto frames = bench.StreamFor(1000000);
    // One second of stream, so the number of frames equals the rate.
    EXPECT_EQ(frames.size(), c.rate);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].length, c.length);
    EXPECT_EQ(frames[0].data[0], 0xEE);
  }
}

TEST(ServoStream, LongUnreadStretchKeepsOnlyTheRecentBacklog) {
  auto bench = Streaming();
  bench.now += 60000000;
  std::vector<TimedFrame> frames;
  // A minute at 1 kHz would be 60000 frames. Only about 100 come out, the last tenth of a second.
  bench.servo->StreamUntil(bench.now, frames);
  EXPECT_LE(frames.size(), 101u);
  EXPECT_GE(frames.size(), 99u);
}

}  // namespace
}  // namespace vornix::sim::test

namespace vornix::sim::test {
namespace {

TEST(ServoStream, SerialLinkCarriesOnlyTheShortForm) {
  ServoConfig config;
  config.kind = ServoKind::kTactile;
  // Built directly, since Streaming passes on only a frame size. The size here would allow the
  // 32-byte form, so it is the `false` that keeps the frames short.
  SimulatedServo servo(config, ServoLink{kMaxFrameData, false});
  std::vector<TimedFrame> out;
  servo.OnFrame(Command(1, {0xEE, 0x02, 0x00}), 0, out);
  servo.StreamUntil(10000, out);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0].frame.length, 8);
}

}  // namespace
}  // namespace vornix::sim::test

namespace vornix::sim::test {
namespace {

// Counts the shaft turned during `us` after the stop, starting at full speed forward.
int TravelAfterStop(const ServoFaults& faults, int64_t us) {
  ServoConfig config;
  config.faults = faults;
  auto bench = Streaming(config);
  bench.Send(Command(1, {0xA6, 0xF4, 0x01}));
  bench.Wait(300000);
  const int before = Unpack(bench.StreamFor(1000).back()).p;
  bench.Send(Command(1, {0xA6, 0x00}));
  bench.Send(Command(1, {0xA6, 0x00, 0x00}));
  int travelled = 0, last = before;
  for (const CanFrame& f : bench.StreamFor(us)) {
    const int p = Unpack(f).p;
    // Summed frame by frame, so the total stays right beyond a full turn. A step backwards would
    // count as nearly a whole turn, so this suits forward motion only.
    travelled += (p - last + 4096) % 4096;
    last = p;
  }
  return travelled;
}

TEST(ServoMotionFaults, StopIgnoredOrCoastedOn) {
  const int healthy = TravelAfterStop({}, 400000);
  ServoFaults ignores;
  ignores.ignoreStop = true;
  ServoFaults coasts;
  coasts.coastMs = 200;
  EXPECT_LT(healthy, 400);
  // 400 ms at full speed is 3600 counts.
  EXPECT_NEAR(TravelAfterStop(ignores, 400000), 9000 * 0.4, 100);  // on at 9000 counts a second
  // 200 ms more at full speed adds 1800 counts, after which the shaft runs down as a healthy one
  // does.
  EXPECT_NEAR(TravelAfterStop(coasts, 400000), 9000 * 0.2 + healthy, 100);
}

TEST(ServoMotionFaults, NoMotionNeverTurns) {
  ServoConfig config;
  config.faults.noMotion = true;
  auto bench = Streaming(config);
  bench.Send(Command(1, {0xA6, 0xF4, 0x01}));
  const Observed run = Observe(bench, 300000);
  // Has to stop the test when nothing arrived, as the iterators dereferenced below would point
  // past the end of an empty vector.
  ASSERT_FALSE(run.positions.empty());
  EXPECT_EQ(*std::min_element(run.positions.begin(), run.positions.end()),
            *std::max_element(run.positions.begin(), run.positions.end()));
}

TEST(ServoMotionFaults, SensorDistortionShowsInOneWayOfTurning) {
  // `way` picks the direction that shows the distortion: 1 for forward, 2 for reverse. The other
  // direction must stay as even as a healthy sensor.
  auto spread = [](int way, uint8_t lo, uint8_t hi) {
    ServoConfig config;
    config.faults.sensorDistortion = 200;
    config.faults.sensorDistortionDirection = way;
    return StepSpread(config, lo, hi);
  };
  EXPECT_GE(spread(1, 0xF4, 0x01), 4);  // forward only, turning forward
  EXPECT_LE(spread(1, 0x0C, 0xFE), 1);  // forward only, turning in reverse
  EXPECT_LE(spread(2, 0xF4, 0x01), 1);
  EXPECT_GE(spread(2, 0x0C, 0xFE), 4);
}

TEST(ServoMotionFaults, LockOffsetPerSideAndUnansweredAngleQuery) {
  ServoConfig config;
  config.faults.lockOffsetPlus = -30;
  config.faults.lockOffsetMinus = 12;
  HandDrivenServo bench(config);
  auto lockedAngle = [&bench](uint8_t sign) {
    bench.Send(Command(1, {0xA1, 0x00, sign, 0xE8, 0x09}));
    bench.Wait(1000000);
    const std::vector<CanFrame> reply = bench.Send(Command(1, {0x4F, 0x00, 0x00}));
    EXPECT_EQ(reply.size(), 1u);
    // The angle comes low byte first in sixteenths; the cast to 16 bits restores its sign before
    // the division. An empty reply gives 0, because EXPECT_EQ does not end the lambda.
    return reply.empty() ? 0 : int(int16_t(reply[0].data[1] | reply[0].data[2] << 8)) / 16;
  };
  // Both results fit a magnitude of 2025 with the offset added to the signed angle: 2025 - 30 =
  // 1995 here, and -2025 + 12 = -2013 on the minus side.
  EXPECT_EQ(lockedAngle(0x01), 1995);
  EXPECT_EQ(lockedAngle(0x0F), -2013);
  config.faults.noAngleReply = true;
  HandDrivenServo silentAngle(config);
  EXPECT_TRUE(silentAngle.Send(Command(1, {0x4F, 0x00, 0x00})).empty());
}

}  // namespace
}  // namespace vornix::sim::test
