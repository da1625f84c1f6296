#pragma once
// The MIT sine test: drives one servo along a sine wave of position
// setpoints, one motion command per step and 200 steps a period, with
// optional velocity and torque feed-forward, and brings the motion to rest
// with a short velocity ramp. It works on a snapshot of its settings taken at
// the start; the three options it reads at every step come through atomics,
// and what it sends is handed to an observer on the run's thread (the
// session's run gives it a thread of its own).

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "ops/mit_command.h"
#include "ops/op_context.h"

namespace vornix {

enum class MitSineStyle { Centre, OneSided };  // "中心", "单边"

struct MitSineSettings {
  int servo = 0;
  MitChannels channels = DefaultMitChannels();
  bool twoPiLimit = true;
  float range1 = -3.14f, range2 = 3.14f;
  float stopAngle = 0;
  float expectedPosition = 0;
  MitSineStyle style = MitSineStyle::Centre;
  int intervalMs = 10;  // below 1 counts as 1
};

// Written by the front end at any time, read by the run at every step.
struct MitSineOptions {
  std::atomic<bool> loop{false};                 // "循环"
  std::atomic<bool> velocityFeedForward{false};  // "速度前馈": KD target 4.0
  std::atomic<bool> torqueFeedForward{false};    // "力矩前馈": torque ±0.6 with the velocity's sign
};

// The fields the run has written, after each frame it sent.
struct MitSineUpdate {
  MitChannels channels;  // the position, velocity, torque and KD targets are the run's
  float expectedPosition = 0;
  float stopAngle = 0;
  std::string commandText;  // the frame just sent, "%02x " ...
};
using MitSineObserver = std::function<void(const MitSineUpdate&)>;

// Which setting cannot be run: a range whose amplitude or centre is not a
// finite number, or a start position without a position code.
enum class MitSineProblem { Range1, Range2 };
std::optional<MitSineProblem> CheckMitSine(const MitSineSettings& settings);

inline constexpr int kMitSineStepsPerPeriod = 200;
inline constexpr int kMitSineRampFrames = 10;

struct MitSineResult {
  int motionFrames = 0;  // frames of the steps
  int rampFrames = 0;    // halving frames and the final zero-velocity frame
  bool cancelled = false;
};

// The whole run on the caller's thread: preparation, steps, ramp-down. The
// context's cancel, which wakes its waits, ends it at once, without the
// ramp. Settings that CheckMitSine refuses run nothing.
MitSineResult RunMitSine(const OpContext& context, const MitSineSettings& settings, const MitSineOptions& options,
                         const MitSineObserver& observer);

}  // namespace vornix
