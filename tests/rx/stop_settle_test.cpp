// The settle check after a stop of the one-key test, over the positions of
// the frames that follow the stop (one frame a millisecond on the bench).
#include "rx/stop_settle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vornix {
namespace {

constexpr double kTurnCountsPerFrame = 4096.0 / 450;  // full speed: a turn in about 0.45 s

std::vector<int16_t> Positions(int frames, const std::function<double(int frame)>& position) {
  std::vector<int16_t> out;
  for (int k = 0; k < frames; ++k) {
    const int p = int(std::lround(position(k))) % 4096;
    out.push_back(int16_t(p < 0 ? p + 4096 : p));
  }
  return out;
}

// The bench's coast: the speed falls with a 20 ms time constant.
double Coast(int frame, double tauFrames) {
  return 3000 + kTurnCountsPerFrame * tauFrames * (1 - std::exp(-frame / tauFrames));
}

// A stop that reaches the band exactly at `restFrame`: before it the shaft
// is more than 8 counts short of where it ends, from it on at most 8.
double SlowStop(int frame, int restFrame) {
  const double shortBy = 8 * std::exp(double(restFrame - frame) / 20);
  return 1000 - (frame < restFrame ? std::ceil(shortBy) : std::floor(shortBy));
}

TEST(StopSettle, Table) {
  const int watch = stop_settle::kWatchFrames;
  struct Case {
    const char* name;
    std::vector<int16_t> positions;
    bool settled;
    int restFrame;
  } cases[] = {
      {"healthy bench coast", Positions(watch, [](int k) { return Coast(k, 20); }), true, 62},
      {"ignore_stop: full speed on", Positions(watch, [](int k) { return 3000 + kTurnCountsPerFrame * k; }), false, -1},
      {"coast_ms 600: full speed through the watch, then a stop",
       Positions(watch, [](int k) { return 3000 + kTurnCountsPerFrame * std::min(k, 600); }), false, -1},
      {"slow healthy stop at the limit", Positions(watch, [](int k) { return SlowStop(k, 100); }), true, 100},
      {"one frame slower", Positions(watch, [](int k) { return SlowStop(k, 101); }), false, -1},
      {"at rest with two counts of jitter", Positions(watch, [](int k) { return 2000 + (k % 2 ? 2 : -2); }), true, 0},
      {"at rest across zero", Positions(watch, [](int k) { return k % 3 == 0 ? 4094 : 1; }), true, 0},
      {"creeping a count every other frame", Positions(watch, [](int k) { return 500 + k / 2; }), false, -1},
      {"a watch cut before the limit", Positions(stop_settle::kLimitFrames, [](int) { return 7; }), false, -1},
  };
  for (const Case& c : cases) {
    const StopSettle s = JudgeStopSettle(c.positions);
    EXPECT_EQ(s.settled, c.settled) << c.name;
    EXPECT_EQ(s.restFrame, c.restFrame) << c.name;
  }
}

}  // namespace
}  // namespace vornix
