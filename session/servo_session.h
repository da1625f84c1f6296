#pragma once
// One session per connection: what the tool knows about the bus beyond any
// one widget. It holds the listed servos with their identity texts, who owns
// the receive ring, who streams status frames, what the servos were last set
// doing, and the sequence that runs: its servo, fixed when it starts, and
// its cancel. The window and the command line read it and call it; neither
// keeps this state of its own.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ops/op_context.h"
#include "ops/safety_stop.h"
#include "rx/rotation_test.h"
#include "transport/cancel_token.h"
#include "session/ring_ownership.h"
#include "session/servo_roster.h"

namespace vornix {

class ServoSession {
 public:
  ServoSession(FrameBus& bus, const OpClock& clock, ServoListing& view) : bus_(bus), clock_(clock), roster_(view) {}
  // A session whose list nobody shows.
  ServoSession(FrameBus& bus, const OpClock& clock) : ServoSession(bus, clock, unshown_) {}

  FrameBus& Bus() { return bus_; }
  const OpClock& Clock() const { return clock_; }
  ServoRoster& Roster() { return roster_; }
  RingOwnership& Ring() { return ring_; }
  const RingOwnership& Ring() const { return ring_; }
  // The operations' context, with the cancel of the running sequence (none
  // between sequences: a single frame the user sends runs to its end).
  OpContext Operation() const { return {bus_, clock_, cancel_.get()}; }

  // Motion: the command goes out and is remembered with its servo.
  void SendMotion(int servo, MotionDirection direction);
  MotionState& Motion() { return motion_; }
  const MotionState& Motion() const { return motion_; }
  bool Turning() const { return motion_.direction != MotionDirection::Stopped; }

  // The status stream: `target` is a servo or 0 (every servo); `decoded`
  // when the dispatcher reads the stream for that servo (not "仅plotjuggler").
  void SendStream(int target, bool on, bool decoded);
  bool StreamOn() const { return streamOwner_.has_value(); }
  std::optional<int> StreamOwner() const { return streamOwner_; }
  bool StreamDecoded() const { return streamDecoded_; }

  // What was set going, stopped before the adapter goes: the speed stop to a
  // turning servo and the stream off where it runs.
  void SafetyStop();
  // "全部停止": the running sequence is cancelled first, then every listed
  // servo is stopped and its stream switched off.
  void StopAll();
  // Nothing turns or streams any more as far as the tool knows (release, "全部停止").
  void ForgetActivity();

  // The sequence that runs. Begin fails while another one runs; the servo
  // it works on is fixed here, and a fresh cancel goes with it.
  bool BeginSequence(int servo);
  void EndSequence();
  bool SequenceRunning() const { return cancel_ != nullptr; }
  int SequenceServo() const { return sequenceServo_; }
  // Asks the running sequence to stop; its own steps send the stopping frames.
  void CancelSequence();
  bool SequenceCancelled() const { return cancel_ && cancel_->Cancelled(); }
  // Called by CancelSequence, for a sequence that ticks: it stops at once.
  void OnCancel(std::function<void()> stop) { onCancel_ = std::move(stop); }

  // The link as the running sequence sees it: a frame it handed to the bus
  // the adapter refused (or the link could not carry), or the link lost
  // while it ran. Either ends it as a failure, never as a cancel and never
  // with a success: EndOnLinkFault stops it at once through its cancel, and
  // over a lost link not even its stopping frames go out.
  enum class LinkFault { kNone, kRefused, kLost };
  // Looks at the link; on a fault of the running sequence, ends it. True then.
  bool EndOnLinkFault();
  // The fault that ended the last sequence, kept until the next one begins.
  LinkFault SequenceLinkFault() const { return linkFault_; }

  // A script run only sends and reads no answer, and the window stays
  // usable while it goes: it runs beside the sequence with a cancel of its
  // own, a fresh one for each run, which "全部停止" sets as well.
  std::shared_ptr<CancelToken> BeginSenderRun();

 private:
  UnshownListing unshown_;  // first: the roster may show through it
  FrameBus& bus_;
  const OpClock& clock_;
  ServoRoster roster_;
  RingOwnership ring_;
  MotionState motion_;
  int motionServo_ = 0;  // the servo the last motion command went to
  std::optional<int> streamOwner_;
  bool streamDecoded_ = false;
  std::unique_ptr<CancelToken> cancel_;
  int sequenceServo_ = 0;
  std::function<void()> onCancel_;
  // The running sequence lost its link: nothing more goes out for it.
  bool LinkGone() const { return cancel_ && linkFault_ == LinkFault::kLost; }

  uint64_t notSentAtBegin_ = 0;  // the bus's count of frames not sent when the sequence began
  LinkFault linkFault_ = LinkFault::kNone;

  std::vector<std::weak_ptr<CancelToken>> senderRuns_;
};

}  // namespace vornix
