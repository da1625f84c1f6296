/*
 * Runs the one-key rotation test as a state machine, one Step call per position. Steps 1 and 3
 * collect a forward and a reverse revolution, steps 2 and 4 analyse it, command a stop and wait,
 * step 5 judges the sensor and ends the test, and step 6 ends it after a time-out. The phase in
 * motion_ is shared with the host's motion commands: wraps move it between 1 (collecting) and 2
 * (revolution complete), and a command puts it back to 0.
 */
#include "rx/rotation_test.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vornix {

void RotationTest::Begin() {
  running_ = true;
  step_ = 1;
  firstWrap_ = false;
  frames_ = 0;
  // The position of an earlier test says nothing about this one: the first
  // frame is never taken for a wrap.
  havePrevious_ = false;
  forward_.fill(0);
  reverse_.fill(0);
  nFwd_ = nRev_ = 0;
  fwdAnalysis_ = revAnalysis_ = {};
  fwdAnalysed_ = revAnalysed_ = false;
  rFwd_ = rRev_ = 0;
  direction_ = sensor_ = kNotJudged;
  watching_ = stillTurning_ = false;
  motion_.phase = 0;
}

void RotationTest::Abort() {
  running_ = false;
  step_ = 0;
}

void RotationTest::Expire() {
  if (!running_) return;
  TimeOut();
  End();
}

void RotationTest::TimeOut() {
  frames_ = kFrameLimit;
  direction_ = sensor_ = kFail;
  step_ = 6;
  host_.DirectionJudged(direction_);
  host_.SensorJudged(sensor_, {});
}

void RotationTest::End() {
  step_ = 0;
  running_ = false;
  host_.StopStatusStream();
  host_.StartLockTests();
}

void RotationTest::JudgeDirection(int position) {
  const MotionDirection commanded = motion_.direction;
  // A shaft that coasts through zero after a stop has no commanded direction to be judged against.
  if (commanded == MotionDirection::Stopped) return;
  // Forward motion raises the position, so a forward wrap shows as a drop, such as 4090 to 5, and
  // a reverse wrap as a rise.
  const bool counts = (position < previous_ && commanded == MotionDirection::Forward) ||
                      (position > previous_ && commanded == MotionDirection::Reverse);
  // Once failed in a test, the direction stays failed.
  direction_ = counts && direction_ != kFail ? kPass : kFail;
  host_.DirectionJudged(direction_);
}

void RotationTest::Collect(std::array<int16_t, kRotationBufferSize>& buffer, int& count, int position) {
  if (motion_.phase == 1 && count < kRotationBufferSize) buffer[count++] = int16_t(position);
  // The wrap that completes the revolution has already set phase 2, so its own frame is not
  // stored.
  if (motion_.phase == 2) ++step_;
}

bool RotationTest::AnalyseOnce(bool forward) {
  bool& analysed = forward ? fwdAnalysed_ : revAnalysed_;
  const int count = forward ? nFwd_ : nRev_;
  if (motion_.phase != 2 || count <= 5 || analysed) return false;
  const auto& buffer = forward ? forward_ : reverse_;
  RotationAnalysis& analysis = forward ? fwdAnalysis_ : revAnalysis_;
  // Reads the commanded direction, so it has to come before CommandStop below, which writes
  // motion_.
  analysis = AnalyseRotation(std::span<const int16_t>(buffer.data(), size_t(count)), motion_.direction);
  (forward ? rFwd_ : rRev_) = analysis.result;
  analysed = true;
  firstWrap_ = true;
  motion_.phase = 1;
  host_.CommandStop();
  watching_ = true;
  watched_ = 0;
  return true;
}

void RotationTest::WatchStop(int position) {
  if (!watching_) return;
  afterStop_[size_t(watched_++)] = int16_t(position);
  if (watched_ < stop_settle::kWatchFrames) return;
  watching_ = false;
  if (JudgeStopSettle(afterStop_).settled) return;
  // Turning on after the stop is a fault of the direction of motion: however
  // its wraps counted, the unit does not do what it is told.
  stillTurning_ = true;
  direction_ = kFail;
  host_.DirectionJudged(direction_);
}

RotationTest::SensorJudgement RotationTest::JudgeSensor(const RotationAnalysis* forward, int rFwd,
                                                        const RotationAnalysis* reverse, int rRev, int nFwd, int nRev) {
  SensorJudgement j;
  char text[64];
  // A direction that was not analysed in this test, or whose analysis found
  // no stretch to measure, cannot pass.
  const bool measured = forward && forward->measured && reverse && reverse->measured;
  j.verdict = measured && rFwd <= kResultLimit && rRev <= kResultLimit ? kPass : kFail;
  std::snprintf(text, sizeof text, ">%02d/1000\\%02d<", rFwd, rRev);
  j.text = text;
  // 900 and 1300 samples give 400 / 2200 = 0.18 and fail; 1000 and 1300 give 0.13 and leave the
  // verdict as it is.
  const float share = float(std::abs(nRev - nFwd)) / float(nFwd + nRev);
  if (share > kCountShareLimit) {
    j.verdict = kFail;
    std::snprintf(text, sizeof text, "%d/||\\%d", nFwd, nRev);
    j.text = text;
  }
  return j;
}

void RotationTest::Step(int position) {
  // TimeOut sets step 6, so the switch below ends the test within this same call.
  if (frames_++ > kFrameLimit) TimeOut();
  if (havePrevious_ && std::abs(position - previous_) > kWrapJump) {
    motion_.phase = motion_.phase == 1 ? 2 : 1;
    frames_ = 0;
    if (!firstWrap_) {
      firstWrap_ = true;
      // The first wrap leaves phase 0 and is not judged; the second gives 1 and starts collecting,
      // the third gives 2. firstWrap_ then stays set, so in reverse the first wrap already starts
      // collecting.
      motion_.phase = 0;
    } else {
      JudgeDirection(position);
    }
  }
  WatchStop(position);
  switch (step_) {
    case 1:
      Collect(forward_, nFwd_, position);
      break;
    case 3:
      Collect(reverse_, nRev_, position);
      break;
    case 2:
    case 4:
      // Each wrap zeroes frames_, so a shaft still passing zero prolongs the wait. With five
      // samples or fewer no analysis runs, and the step still advances after the wait.
      if (!AnalyseOnce(step_ == 2) && frames_ > kSettleFrames) {
        if (step_ == 2) host_.CommandReverse();
        ++step_;
      }
      break;
    case 5: {
      const SensorJudgement j = JudgeSensor(fwdAnalysed_ ? &fwdAnalysis_ : nullptr, rFwd_,
                                            revAnalysed_ ? &revAnalysis_ : nullptr, rRev_, nFwd_, nRev_);
      sensor_ = j.verdict;
      host_.SensorJudged(sensor_, j.text);
      End();
      break;
    }
    case 6:
      End();
      break;
    default:
      step_ = 0;
      break;
  }
  previous_ = position;
  havePrevious_ = true;
}

}  // namespace vornix
