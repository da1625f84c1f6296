#pragma once
// Whether a servo's shaft came to rest after a stop of the one-key test: the
// positions of the status frames that follow the stop must, within a limit,
// stay inside a small band for the rest of the watch. A unit that ignores the
// stop, or coasts on at speed, is still turning and fails the direction
// verdict. The figures are the policy's, kept here alone.

#include <cstdint>
#include <span>

namespace vornix {

namespace stop_settle {
// Status frames after the stop that are watched: the quiet stretch the
// rotation test waits after each stop anyway, so the check costs no time.
inline constexpr int kWatchFrames = 150;
// By this frame after the stop the shaft must be at rest. A healthy bench
// servo coasts with a 20 ms time constant from about 9 counts a frame (1 kHz
// stream) and is inside the band from frame 62 or so; 100 leaves it half as
// much again, while a unit that turns on for 600 ms is nowhere near rest.
inline constexpr int kLimitFrames = 100;
// At rest: no later position further than this from the position at rest
// (about 0.7 degrees), wide enough for a sensor's jitter of a few counts.
inline constexpr int kBandCounts = 8;
}  // namespace stop_settle

struct StopSettle {
  bool settled = false;
  int restFrame = -1;  // the first frame (0 = the first after the stop) from which it stayed in the band
};

// Judges the positions (12-bit, 0..4095) of the frames after a stop, oldest
// first. A watch that ends before the limit cannot show a rest and is not settled.
StopSettle JudgeStopSettle(std::span<const int16_t> positions);

}  // namespace vornix
