#pragma once
// The one send queue of a parallel upgrade: the servos' transfers hand their
// frames over in turn, and each goes to the adapter only when the link has
// carried the frames before it, less a lead of about a millisecond that keeps
// the wire busy across a sender's wake-up. So the adapter is never asked for
// more than the link's rate. Frames received from the servos share the wire
// and push the queue back by their time on it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "sim/bus_timing.h"
#include "transport/frame_bus.h"

namespace vornix {

class SendPacer {
 public:
  using Clock = std::function<int64_t()>;  // microseconds, never going back
  using Sleeper = std::function<void(int64_t us)>;
  static constexpr int64_t kLeadUs = 1000;

  // `link` gives the rates the frames' time on the wire is reckoned with.
  SendPacer(FrameBus& bus, const sim::LinkConfig& link, Clock clock = SteadyUs, Sleeper sleep = SleepUs);

  // Waits for this frame's turn and for the link, then sends it; the outcome is the bus's.
  SendOutcome Send(const CanFrame& frame);
  // A frame that came from the bus took its time on the wire too.
  void NoteReceived(const FrameRecord& frame);

  int64_t WireTimeUs(const CanFrame& frame) const;
  static int64_t SteadyUs();
  // A sleep woken within microseconds (the bus's timer slack), not a spin.
  static void SleepUs(int64_t us);

 private:
  struct Turn {
    std::condition_variable go;
    bool head = false;
  };

  FrameBus& bus_;
  const sim::LinkConfig link_;
  const Clock clock_;
  const Sleeper sleep_;
  std::mutex mutex_;
  std::deque<Turn*> queue_;  // the head is the one sending
  int64_t wireFreeUs_ = 0;   // when the link has carried everything handed to it
};

}  // namespace vornix
