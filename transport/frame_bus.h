#pragma once
// The transport state shared by the whole program: the receive state, the log
// text, the connection flag, the connected adapter and the one way to send.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "transport/frame.h"
#include "transport/frame_adapter.h"
#include "transport/link_turn.h"
#include "transport/log_buffer.h"
#include "transport/log_line.h"
#include "transport/receive_state.h"

class QObject;

namespace vornix {

// What became of one frame handed to the bus.
struct SendOutcome {
  enum class Kind : uint8_t {
    kSent,        // the adapter took it; it is logged
    kRefused,     // no adapter, or the adapter did not take it
    kNotCarried,  // the link cannot carry it whole: not handed to the adapter
  };
  Kind kind = Kind::kRefused;
  CarryProblem problem = CarryProblem::kNone;  // for kNotCarried
  LinkCapacity link;                           // what the link carries, for the reason's text

  bool Sent() const { return kind == Kind::kSent; }
};

class FrameBus {
 public:
  // Sends one frame from any thread, whole or not at all: a frame the link
  // cannot carry whole is not handed to the adapter. Only when the adapter
  // took it is an "<S>" line logged and WM_RX_NOTIFY posted.
  SendOutcome Send(const CanFrame& frame);
  // The same, for senders that learn about answers only from the receive
  // side: always returns 1.
  int SendFrame(const uint8_t id[4], const uint8_t* data, uint8_t format, uint8_t length);
  int SendFrame(const CanFrame& frame);

  // Whether an append posts WM_RX_NOTIFY at once or leaves it to AnnounceBatch:
  // the receive thread announces everything one pass of its link gave at once.
  enum class Notify { kNow, kWithBatch };

  // The receive side: stores the frame, then logs it and notifies.
  void StoreReceived(const CanFrame& frame, Notify notify = Notify::kNow);
  void AnnounceBatch() { PostRxNotify(); }

  // Formats a log line outside the lock, appends it and posts WM_RX_NOTIFY.
  void PublishLogLine(LogDirection direction, const CanFrame& frame, Notify notify = Notify::kNow);
  // For lines of another shape (raw serial bytes); appends and notifies.
  void PublishLogText(std::string_view text, Notify notify = Notify::kNow);

  // The receive thread found its link gone: the cause is kept, every reader
  // waiting on the ring is woken, and the notification target gets
  // WM_LINK_LOST, so the window releases it.
  void ReportLinkLost(std::string cause);
  // The cause of the last loss, emptied by taking it.
  std::string TakeLinkLoss();
  // Whether a loss was reported and its cause not taken yet.
  bool LinkLossPending() const { return linkLossPending_.load(); }

  // The most data bytes the connected adapter carries whole in one frame (64 without one).
  int MaxDataLength() const;

  void SetAdapter(std::shared_ptr<FrameAdapter> adapter);
  std::shared_ptr<FrameAdapter> Adapter() const;
  void SetNotifyTarget(QObject* target);
  // The notification target calls this as it handles WM_RX_NOTIFY: until then
  // further appends post nothing more, so a flood of frames cannot grow the
  // event queue without bound. The handler drains the ring and the log anyway.
  void RxNotifyHandled() { notifyPending_.store(false); }

  // Frames a connected adapter did not take (refused, or its queue stayed full).
  uint64_t SendFailures() const { return sendFailures_.load(); }
  // Frames the link could not carry whole, so never sent.
  uint64_t NotCarried() const { return notCarried_.load(); }

  // Waits up to `timeout` for an unread frame that `wanted` accepts (any
  // frame when empty); true when one is there. A thread that holds the
  // link's turn reads the link itself meanwhile, so that frame wakes it
  // directly; any other waits on the ring, woken as the frame is stored.
  bool WaitForFrame(std::chrono::microseconds timeout, const FrameWanted& wanted = {});

  ReceiveState& Receive() { return receive_; }
  LinkTurn& Turn() { return turn_; }
  LogBuffer& Log() { return log_; }
  std::atomic<uint32_t> Connected{0};

 private:
  void PostRxNotify();

  ReceiveState receive_;
  LinkTurn turn_;
  LogBuffer log_;
  mutable std::mutex adapterGuard_;  // held only to copy the pointer, never across a call
  std::shared_ptr<FrameAdapter> adapter_;
  std::atomic<QObject*> notifyTarget_{nullptr};
  std::atomic<bool> notifyPending_{false};
  std::atomic<uint64_t> sendFailures_{0};
  std::atomic<uint64_t> notCarried_{0};
  std::mutex lossGuard_;
  std::string linkLoss_;
  std::atomic<bool> linkLossPending_{false};
};

}  // namespace vornix
