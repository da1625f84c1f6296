#pragma once
// The frame-driven half of the one-key test: the servo turns forward, stops,
// turns in reverse and stops while its status stream runs; each status frame
// of the selected servo is one step. From the positions it judges the
// direction of rotation (at every wrap through zero) and the linearity of the
// position sensor (one analysed revolution per direction), then stops the
// stream and hands on to the lock tests.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "rx/rotation_analysis.h"
#include "rx/rotation_step.h"
#include "rx/stop_settle.h"

namespace vornix {

// Verdicts as the result labels show them.
inline constexpr uint8_t kNotJudged = 0;
inline constexpr uint8_t kPass = 1;
inline constexpr uint8_t kFail = 2;

// What the motion commands write: the commanded direction, and the one-key
// test phase, which every motion command sets back to 0.
struct MotionState {
  MotionDirection direction = MotionDirection::Stopped;
  uint8_t phase = 0;
};

// What a step asks of its front end.
class RotationTestHost {
 public:
  virtual ~RotationTestHost() = default;
  // The motion commands, as the user gives them: they write the MotionState.
  virtual void CommandStop() = 0;
  virtual void CommandReverse() = 0;
  // The end of the test: the status stream off, then the lock tests.
  virtual void StopStatusStream() = 0;
  virtual void StartLockTests() = 0;
  // A verdict was set: show it (the sensor with its text).
  virtual void DirectionJudged(uint8_t verdict) = 0;
  virtual void SensorJudged(uint8_t verdict, std::string_view text) = 0;
};

class RotationTest : public RotationStepSink {
 public:
  // Status frames since the last wrap after which the test gives up.
  static constexpr int kFrameLimit = 2000;
  // Frames without a wrap after a stop before the test moves on.
  static constexpr int kSettleFrames = 150;
  static constexpr int kWrapJump = 2048;
  static constexpr int kResultLimit = 10;           // thousandths; more fails the sensor
  static constexpr float kCountShareLimit = 0.15f;  // of N_fwd + N_rev

  RotationTest(MotionState& motion, RotationTestHost& host) : motion_(motion), host_(host) {}

  // A test starts: everything of the last one is forgotten, results included,
  // and the one-key-test flag is set. The caller then commands forward.
  void Begin();
  // Ends a running test as its frame time-out does: both verdicts fail, then
  // the stream stops and the lock tests start. For a servo that sends nothing.
  void Expire();
  // Forgets a running test without ending it (the adapter was released).
  void Abort();

  bool OneKeyTestRunning() const override { return running_; }
  void Step(int position) override;

  uint8_t DirectionVerdict() const { return direction_; }
  uint8_t SensorVerdict() const { return sensor_; }
  int ForwardResult() const { return rFwd_; }
  int ReverseResult() const { return rRev_; }
  int ForwardSamples() const { return nFwd_; }
  int ReverseSamples() const { return nRev_; }
  int CurrentStep() const { return step_; }
  // What each direction collected, and its analysis when one ran (null otherwise).
  std::span<const int16_t> ForwardBuffer() const { return {forward_.data(), size_t(nFwd_)}; }
  std::span<const int16_t> ReverseBuffer() const { return {reverse_.data(), size_t(nRev_)}; }
  const RotationAnalysis* ForwardAnalysis() const { return fwdAnalysed_ ? &fwdAnalysis_ : nullptr; }
  const RotationAnalysis* ReverseAnalysis() const { return revAnalysed_ ? &revAnalysis_ : nullptr; }
  // The direction failed because the shaft did not come to rest after a stop.
  bool StillTurningAfterStop() const { return stillTurning_; }

  // The label text of step 5: ">%02d/1000\%02d<" with both results, or
  // "%d/||\%d" with both sample counts when they differ by more than 15 % of
  // their sum; and the sensor verdict that goes with it.
  struct SensorJudgement {
    uint8_t verdict = kNotJudged;
    std::string text;
  };
  static SensorJudgement JudgeSensor(const RotationAnalysis* forward, int rFwd, const RotationAnalysis* reverse,
                                     int rRev, int nFwd, int nRev);

 private:
  void JudgeDirection(int position);
  void Collect(std::array<int16_t, kRotationBufferSize>& buffer, int& count, int position);
  // Steps 2 and 4: analyse the revolution just collected, once.
  bool AnalyseOnce(bool forward);
  void TimeOut();
  // The frames after a stop, until the watch is full; then the settle judgement.
  void WatchStop(int position);
  void End();

  MotionState& motion_;
  RotationTestHost& host_;
  bool running_ = false;
  int step_ = 0;
  bool firstWrap_ = false;
  int frames_ = 0;
  bool havePrevious_ = false;
  int previous_ = 0;
  std::array<int16_t, kRotationBufferSize> forward_{};
  std::array<int16_t, kRotationBufferSize> reverse_{};
  int nFwd_ = 0, nRev_ = 0;
  RotationAnalysis fwdAnalysis_, revAnalysis_;
  bool fwdAnalysed_ = false, revAnalysed_ = false;
  int rFwd_ = 0, rRev_ = 0;
  uint8_t direction_ = kNotJudged;
  uint8_t sensor_ = kNotJudged;
  bool watching_ = false;
  int watched_ = 0;
  std::array<int16_t, stop_settle::kWatchFrames> afterStop_{};
  bool stillTurning_ = false;
};

}  // namespace vornix
