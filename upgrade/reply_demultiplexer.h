#pragma once
// The one reader of the ring while several servos are upgraded at once: it
// takes every frame the ring holds and hands a copy to the link of each
// servo the frame comes from, so that no transfer takes or discards another
// servo's answers. Its thread borrows the link's turn while it runs and reads
// the link itself, so an answer wakes it directly, not the receive thread
// first. Which servo a frame comes from depends on the protocol:
// the first identifier byte for the standard frames, the servo field of the
// register identifier for register frames. Frames of servos outside the
// batch are dropped.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/frame_bus.h"
#include "upgrade/servo_link.h"
#include "upgrade/upgrade_transfer.h"

namespace vornix {

// Whether `frame` may be an answer of `servo` in `protocol`.
bool FromServo(const FrameRecord& frame, TransferProtocol protocol, int servo);

class ReplyDemultiplexer {
 public:
  using Observer = std::function<void(const FrameRecord&)>;

  // `seen` is told of every frame taken from the ring, before it is handed on.
  ReplyDemultiplexer(FrameBus& bus, TransferProtocol protocol, Observer seen = {});
  ~ReplyDemultiplexer() { Stop(); }
  ReplyDemultiplexer(const ReplyDemultiplexer&) = delete;
  ReplyDemultiplexer& operator=(const ReplyDemultiplexer&) = delete;

  // Before Start only.
  void Add(ServoLink& link) { links_.push_back(&link); }
  // Starts the thread that waits on the ring and hands frames on as they come.
  void Start();
  void Stop();
  // Hands on what the ring holds now; the links call it before a discard.
  void CatchUp();

 private:
  void Run();

  FrameBus& bus_;
  ReceiveState& ring_;
  const TransferProtocol protocol_;
  const Observer seen_;
  std::vector<ServoLink*> links_;
  std::mutex takeGuard_;  // one taker at a time, so every link gets its frames in order
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vornix
