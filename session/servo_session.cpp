#include "session/servo_session.h"

#include <utility>
#include <vector>

#include "ops/servo_commands.h"

namespace vornix {

void ServoSession::SendMotion(int servo, MotionDirection direction) {
  motion_ = {direction, 0};  // every motion command starts the one-key test phase again
  motionServo_ = servo;
  vornix::SendMotion(Operation(), servo, direction);
}

void ServoSession::SendStream(int target, bool on, bool decoded) {
  SendAnglePrint(Operation(), target, on);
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
  return true;
}

void ServoSession::EndSequence() {
  cancel_.reset();
  onCancel_ = nullptr;
}

void ServoSession::CancelSequence() {
  if (!cancel_) return;
  cancel_->Cancel();
  if (onCancel_) std::exchange(onCancel_, nullptr)();
}

std::shared_ptr<CancelToken> ServoSession::BeginSenderRun() {
  std::erase_if(senderRuns_, [](const std::weak_ptr<CancelToken>& run) { return run.expired(); });
  auto token = std::make_shared<CancelToken>();
  senderRuns_.push_back(token);
  return token;
}

}  // namespace vornix
