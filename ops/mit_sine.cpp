/*
 * Streams a sampled sine as MIT motion commands. RunMitSine refuses bad ranges through
 * CheckMitSine, and SineRun then exits motor mode, forces the start position, enters motor mode
 * and walks the wave. Each step writes its targets into the run's own copy of the channels, which
 * SendMotion encodes and Send puts on the bus and shows to the observer. A cancelled wait ends the
 * run wherever it is.
 */
#include "ops/mit_sine.h"

#include <algorithm>
#include <cmath>

namespace vornix {
namespace {

constexpr float kPeriodAngle = 6.2831855f;
constexpr float kQuarterTurn = 1.5707963f;
constexpr float kVelocityPerStep = 100.0f;  // a step's position change as a velocity over 10 ms
constexpr float kFeedForwardKd = 4.0f;
constexpr float kFeedForwardTorque = 0.6f;
constexpr int kExitSettleMs = 500;
constexpr int kForcedPositionSettleMs = 100;
constexpr int kEnterSettleMs = 200;
constexpr int kStepSleepSlackMs = 2;

// With range1 above range2 the amplitude is negative, so the wave runs the other way.
float Amplitude(const MitSineSettings& s) { return (s.range2 - s.range1) * 0.5f; }
float Centre(const MitSineSettings& s) { return (s.range1 + s.range2) * 0.5f; }

// The run's working state: the snapshot's fields as the run changes them.
class SineRun {
 public:
  SineRun(const OpContext& context, const MitSineSettings& settings, const MitSineObserver& observer)
      : context_(context), s_(settings), observer_(observer) {}

  MitSineResult Run(const MitSineOptions& options) {
    const float amplitude = Amplitude(s_), centre = Centre(s_);
    const bool oneSided = s_.style == MitSineStyle::OneSided;
    context_.bus.Receive().DiscardUnread();
    Send(MitExitMotorBytes());
    if (!Wait(kExitSettleMs)) return result_;
    s_.expectedPosition = oneSided ? s_.range1 : centre;
    s_.stopAngle = std::clamp(s_.stopAngle, std::min(s_.range1, s_.range2), std::max(s_.range1, s_.range2));
    // CheckMitSine has already found a code for this same start value, so the optional is filled.
    Send(MitForcedPositionBytes(*MitPositionCode(s_.expectedPosition)));
    if (!Wait(kForcedPositionSettleMs)) return result_;
    Send(MitEnterMotorBytes());
    if (!Wait(kEnterSettleMs)) return result_;

    float previous = oneSided ? s_.range1 : centre;
    Target(MitChannelIndex::P) = previous;
    const int interval = std::max(1, s_.intervalMs);
    const int stepSleep = interval > kStepSleepSlackMs ? interval - kStepSleepSlackMs : 1;
    bool stopped = false;
    // Step 199 is one step short of a full turn, so step 0 of the next period continues the wave
    // evenly.
    do {
      for (int step = 0; step < kMitSineStepsPerPeriod && !stopped; ++step) {
        float angle = float(step) * kPeriodAngle / float(kMitSineStepsPerPeriod);
        // Starting a quarter turn back makes the sine -1 at step 0, so p starts at range1 and
        // reaches range2 at step 100.
        if (oneSided) angle -= kQuarterTurn;
        const float p = amplitude * float(std::sin(double(angle))) + centre;
        Target(MitChannelIndex::P) = p;
        const bool loop = options.loop.load();
        // Stops when the stop angle lies between the previous setpoint and this one, in either
        // direction. This p is not sent as a step, but stays in the channels for the ramp frames.
        if (!loop && s_.stopAngle != 0 &&
            ((p >= s_.stopAngle && s_.stopAngle >= previous) || (p <= s_.stopAngle && s_.stopAngle <= previous))) {
          stopped = true;
          break;
        }
        float& velocity = Target(MitChannelIndex::V);
        // With the default ranges, step 1 moves from 0 to about 0.0986, giving a velocity near
        // 9.86.
        velocity = (p - previous) * kVelocityPerStep;
        Target(MitChannelIndex::Kd) = options.velocityFeedForward.load() ? kFeedForwardKd : 0.0f;
        Target(MitChannelIndex::T) =
            options.torqueFeedForward.load() ? (velocity < 0 ? -kFeedForwardTorque : kFeedForwardTorque) : 0.0f;
        // Keeps the wave's own value: EncodeMitCommand may limit the position target, and the next
        // velocity is not taken from that.
        previous = p;
        if (!SendMotion()) return result_;
        ++result_.motionFrames;
        if (!Wait(stepSleep)) return result_;
      }
    } while (!stopped && options.loop.load());

    float& velocity = Target(MitChannelIndex::V);
    if (velocity == 0) return result_;
    // Ten halvings take a velocity of 8 to about 0.008 before the last frame sends exactly 0.
    for (int i = 0; i < kMitSineRampFrames; ++i) {
      velocity *= 0.5f;
      if (!SendMotion()) return result_;
      ++result_.rampFrames;
      if (!Wait(interval)) return result_;
    }
    velocity = 0;
    if (SendMotion()) ++result_.rampFrames;
    return result_;
  }

 private:
  float& Target(MitChannelIndex i) { return Channel(s_.channels, i).target; }

  bool Wait(int ms) {
    if (context_.Sleep(ms)) return true;
    result_.cancelled = true;
    return false;
  }

  void Send(const MitBytes& bytes) {
    context_.bus.SendFrame(MitFrame(s_.servo, bytes));
    observer_(MitSineUpdate{s_.channels, s_.expectedPosition, s_.stopAngle, MitCommandText(bytes)});
  }

  // A setpoint without a code (a value that is not a number) ends the run unsent.
  bool SendMotion() {
    const std::optional<MitBytes> bytes = EncodeMitCommand(s_.channels, s_.twoPiLimit);
    if (!bytes) return false;
    Send(*bytes);
    return true;
  }

  const OpContext& context_;
  MitSineSettings s_;
  const MitSineObserver& observer_;
  MitSineResult result_;
};

}  // namespace

std::optional<MitSineProblem> CheckMitSine(const MitSineSettings& s) {
  if (!std::isfinite(s.range1)) return MitSineProblem::Range1;
  if (!std::isfinite(s.range2)) return MitSineProblem::Range2;
  // Two finite ranges can still overflow here, such as 3e38 and -3e38, whose difference exceeds a
  // float.
  const float amplitude = Amplitude(s), centre = Centre(s);
  // Every P of the wave must be a finite number, and the start must have a position code.
  if (!std::isfinite(amplitude) || !std::isfinite(centre) || !std::isfinite(std::fabs(amplitude) + std::fabs(centre)))
    return MitSineProblem::Range2;
  if (!MitPositionCode(s.style == MitSineStyle::OneSided ? s.range1 : centre)) return MitSineProblem::Range1;
  return std::nullopt;
}

MitSineResult RunMitSine(const OpContext& context, const MitSineSettings& settings, const MitSineOptions& options,
                         const MitSineObserver& observer) {
  if (CheckMitSine(settings)) return {};
  return SineRun(context, settings, observer).Run(options);
}

}  // namespace vornix
