#pragma once
// The ReceiveThread: while connected, takes every frame the adapter has,
// stores and logs it, announces each batch to the main window once, and when
// nothing is there waits on the link (its descriptor, the bench's next frame,
// or a short sleep) instead of polling again at once. It leaves its loop at
// the first pass that finds the connection released, when the release raises
// the wake-up signal, or when the link is lost (reported to the bus).

#include <string>
#include <thread>

#include "transport/frame_bus.h"
#include "transport/kind_link.h"
#include "transport/receive_wait.h"

namespace vornix {

// The text of raw "485" bytes: "%02x " per byte with the hex option, else one
// character per byte (its code is the byte's value). No time stamp, no line break.
std::string RawBytesText(const uint8_t* bytes, size_t count, bool hex);

// A continuous run of frames is announced after this many, so the window
// sees the first of them early.
inline constexpr int kAnnounceBatchFrames = 256;

// One pass over the link for whoever holds its turn: every frame it has,
// stored, logged and announced (every kAnnounceBatchFrames and at the end);
// when there was none, a wait of up to `timeout`. A lost link is reported here.
WaitOutcome ReceivePass(FrameBus& bus, KindLink& link, const WakeSignal& wake, std::chrono::microseconds timeout);

// The loop itself, on the calling thread; it stands aside while the link's
// turn is lent. Returns 1 when it ends.
int RunReceiveLoop(FrameBus& bus, KindLink& link, const WakeSignal& wake);

class ReceiveThread {
 public:
  ~ReceiveThread() { Join(); }
  // False when the thread could not be created.
  bool Start(FrameBus& bus, KindLink& link);
  // Ends a wait (the loop's or a borrower's) at once and waits until the loop
  // has ended; the caller clears Connected first.
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  WakeSignal wake_;
  FrameBus* bus_ = nullptr;  // the bus of the running thread
};

}  // namespace vornix
