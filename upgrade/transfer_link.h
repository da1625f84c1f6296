#pragma once
// What one servo's transfer sends on and reads its replies from. A single
// upgrade sends on the bus and reads the ring itself; in a parallel batch each
// servo reads only its own replies and every send goes through one queue
// paced to the link's rate. The transfer procedures are the same in both.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "transport/frame_bus.h"
#include "transport/receive_state.h"

namespace vornix {

class TransferLink {
 public:
  virtual ~TransferLink() = default;

  virtual SendOutcome Send(const CanFrame& frame) = 0;
  // The pause the protocol asks for after a frame; at least `us` microseconds.
  virtual void Pause(uint32_t us) = 0;

  // The reader operations of the replies this transfer may see.
  virtual void DiscardUnread() = 0;
  virtual bool TakeOldest(FrameRecord& out) = 0;
  virtual int PeekUnread(std::span<FrameRecord> out) = 0;
  virtual int UnreadCount() = 0;
  // Waits up to `timeout` for an unread reply that `wanted` accepts (any when null).
  virtual bool WaitForUnread(std::chrono::microseconds timeout, const FrameWanted& wanted) = 0;

  // A run of waits for one reply after another begins or ends (the data
  // frames). The single upgrade's link reads the bus itself meanwhile, so each
  // reply wakes the transfer directly; a link whose replies another thread
  // hands in has nothing to do.
  virtual void BeginReplyRun() {}
  virtual void EndReplyRun() {}
};

// Holds a run of replies while it lives.
class ReplyRun {
 public:
  explicit ReplyRun(TransferLink& link) : link_(link) { link_.BeginReplyRun(); }
  ~ReplyRun() { link_.EndReplyRun(); }
  ReplyRun(const ReplyRun&) = delete;
  ReplyRun& operator=(const ReplyRun&) = delete;

 private:
  TransferLink& link_;
};

// The single upgrade's link: the bus, its whole ring, and the spinning waits
// between frames.
class BusTransferLink : public TransferLink {
 public:
  explicit BusTransferLink(FrameBus& bus) : bus_(bus), ring_(bus.Receive()) {}

  SendOutcome Send(const CanFrame& frame) override { return bus_.Send(frame); }
  void Pause(uint32_t us) override;
  void DiscardUnread() override { ring_.DiscardUnread(); }
  bool TakeOldest(FrameRecord& out) override { return ring_.TakeOldest(out); }
  int PeekUnread(std::span<FrameRecord> out) override { return ring_.PeekUnread(out); }
  int UnreadCount() override { return ring_.UnreadCount(); }
  bool WaitForUnread(std::chrono::microseconds timeout, const FrameWanted& wanted) override {
    return bus_.WaitForFrame(timeout, wanted);
  }
  // This thread takes the link's turn: the receive thread stands aside.
  void BeginReplyRun() override { reading_.emplace(bus_.Turn()); }
  void EndReplyRun() override { reading_.reset(); }

 private:
  FrameBus& bus_;
  ReceiveState& ring_;
  std::optional<BorrowedTurn> reading_;
};

}  // namespace vornix
