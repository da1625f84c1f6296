#pragma once
// One servo's link inside a parallel upgrade: the replies of this servo only,
// which the demultiplexer hands in, and the batch's one paced send queue.
// "Discard all unread frames" discards this servo's unread replies and
// nobody else's.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "upgrade/send_pacer.h"
#include "upgrade/transfer_link.h"

namespace vornix {

class ServoLink : public TransferLink {
 public:
  // `catchUp` moves what the ring holds now to the servos' replies.
  ServoLink(int servo, SendPacer& pacer, std::function<void()> catchUp)
      : servo_(servo), pacer_(pacer), catchUp_(std::move(catchUp)) {}

  int Servo() const { return servo_; }
  // From the demultiplexer; a full queue drops its oldest reply, as the ring does.
  void Deliver(const FrameRecord& frame);

  SendOutcome Send(const CanFrame& frame) override { return pacer_.Send(frame); }
  // Several transfers pause at once: each sleeps instead of spinning.
  void Pause(uint32_t us) override { SendPacer::SleepUs(us); }
  void DiscardUnread() override;
  bool TakeOldest(FrameRecord& out) override;
  int PeekUnread(std::span<FrameRecord> out) override;
  int UnreadCount() override;
  bool WaitForUnread(std::chrono::microseconds timeout, const FrameWanted& wanted) override;

 private:
  bool HasUnread(const FrameWanted& wanted) const;  // under mutex_

  const int servo_;
  SendPacer& pacer_;
  const std::function<void()> catchUp_;
  std::mutex mutex_;
  std::condition_variable delivered_;
  std::deque<FrameRecord> unread_;
};

}  // namespace vornix
