/*
 * Sends the session's motion, stream and stop commands and records what was last set going, so
 * that a later stop knows which servos to reach. BeginSequence and EndSequence bracket a sequence
 * by setting and clearing cancel_, on which the cancel and link checks between them depend.
 */
#include "session/servo_session.h"

#include <utility>
#include <vector>

#include "ops/servo_commands.h"

namespace vornix {

namespace {

// Compared with the count taken in BeginSequence, so a change means a frame of the running
// sequence did not go out.
uint64_t NotSent(const FrameBus& bus) { return bus.SendFailures() + bus.NotCarried(); }

}  // namespace

void ServoSession::SendMotion(int servo, MotionDirection direction) {
  motion_ = {direction, 0};  // every motion command starts the one-key test phase again
  motionServo_ = servo;
  if (!LinkGone()) vornix::SendMotion(Operation(), servo, direction);
}

void ServoSession::SendStream(int target, bool on, bool decoded) {
  if (!LinkGone()) SendAnglePrint(Operation(), target, on);
  streamOwner_ = on ? std::optional<int>(target) : std::nullopt;
  streamDecoded_ = on && decoded;
}

void ServoSession::SafetyStop() { SendSafetyStop(Operation(), {motionServo_, Turning(), streamOwner_}); }

void ServoSession::StopAll() {
  CancelSequence();
  for (const std::weak_ptr<CancelToken>& run : senderRuns_)
    if (std::shared_ptr<CancelToken> token = run.lock()) token->Cancel();
  vornix::StopAll(Operation(), roster_.Servos());
  ForgetActivity();
}

void ServoSession::ForgetActivity() {
  motion_.direction = MotionDirection::Stopped;
  streamOwner_.reset();
  streamDecoded_ = false;
}

bool ServoSession::BeginSequence(int servo) {
  if (cancel_) return false;
  cancel_ = std::make_unique<CancelToken>();
  sequenceServo_ = servo;
  notSentAtBegin_ = NotSent(bus_);
  linkFault_ = LinkFault::kNone;
  return true;
}

void ServoSession::EndSequence() {
  cancel_.reset();
  onCancel_ = nullptr;
}

void ServoSession::CancelSequence() {
  if (!cancel_) return;
  cancel_->Cancel();
  // The hook is emptied before it is called, because it may reach EndSequence, which clears
  // onCancel_ while the function would still be running.
  if (onCancel_) std::exchange(onCancel_, nullptr)();
}

bool ServoSession::EndOnLinkFault() {
  if (!cancel_ || linkFault_ != LinkFault::kNone) return false;
  // Loss is tested first and linkFault_ set before the cancel below, since kLost makes LinkGone
  // hold back the motion and stream frames that the cancel may prompt.
  if (bus_.LinkLossPending())
    linkFault_ = LinkFault::kLost;
  else if (NotSent(bus_) != notSentAtBegin_)
    linkFault_ = LinkFault::kRefused;
  else
    return false;
  CancelSequence();
  return true;
}

std::shared_ptr<CancelToken> ServoSession::BeginSenderRun() {
  std::erase_if(senderRuns_, [](const std::weak_ptr<CancelToken>& run) { return run.expired(); });
  auto token = std::make_shared<CancelToken>();
  senderRuns_.push_back(token);
  return token;
}

}  // namespace vornix
