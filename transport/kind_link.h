#pragma once
// One adapter kind as the connection drives it: its open-and-initialise
// sequence, its packing for the send path, its receive poll, its wait between
// receives and its close step, all through the declarations of its library.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "transport/frame_adapter.h"
#include "transport/receive_waiter.h"

namespace vornix {

// The connection result code and what the info box says for it.
enum ConnectCode : uint8_t {
  kConnectOk = 0,
  kConnectRefused = 1,      // the device or port refused to open or to be set up
  kConnectNoInterface = 2,  // no adapter found
  kConnectUnusable = 3,     // adapter not usable
  kConnectFailed = 4,       // any other failure; also a kind without a sequence
};

// Options of the main window that select variants inside a kind. The window
// writes them, the send path and the receive thread read them on every use.
struct LinkOptions {
  std::atomic<bool> canFd{false};
  std::atomic<bool> passThrough{false};
  std::atomic<bool> hexDisplay{false};
};

struct ConnectRequest {
  int baud = 0;
  std::string serialPort;
  bool alreadyConnected = false;  // a repeated attempt while a connection stands
  // Shows a message box owned by the main window.
  std::function<void(const std::string&)> showMessage;
};

// The wait a library layer offers when it runs on a channel; null for a vendor's library.
template <typename Library>
ReceiveWaiter* WaiterOf(Library& library) {
  return dynamic_cast<ReceiveWaiter*>(&library);
}

class KindLink : public FrameAdapter {
 public:
  // The longest single wait; the loop looks at Connected after each.
  static constexpr std::chrono::microseconds kLongestWait{100000};

  KindLink(const std::atomic<uint32_t>& connected, const LinkOptions& options, ReceiveWaiter* waiter = nullptr)
      : connected_(connected), options_(options), waiter_(waiter) {}

  // The kind's sequence; returns the connection result code.
  virtual uint8_t Connect(const ConnectRequest& request) = 0;
  // The close step; true when the kind counts it as a success.
  virtual bool Close(bool wasConnected) = 0;
  // Connect, forgetting the cause of an earlier attempt.
  uint8_t Open(const ConnectRequest& request) {
    connectCause_.clear();
    return Connect(request);
  }
  // Why the last Connect failed, in words with the library's result; empty when it did not say.
  const std::string& ConnectCause() const { return connectCause_; }

  // Nothing goes out while not connected. Senders of several threads may call
  // at once; only the close step waits for them to leave the library.
  // A frame the link cannot carry whole is refused here too, so no packing
  // ever cuts one.
  bool AdapterTransmit(const CanFrame& frame) final {
    if (connected_.load() == 0 || CarryProblemOf(frame, Capacity()) != CarryProblem::kNone) return false;
    std::shared_lock inUse(closeGuard_);
    return Transmit(frame) == 0;
  }
  // 1 when a frame was delivered into `buffer`. Only the thread that holds
  // the link's turn (the receive thread, or the one it lent the turn to).
  int AdapterReceive(CanFrame& buffer) {
    if (connected_.load() == 0) return 0;
    return Receive(buffer);
  }

  // Called by whoever reads the link after a receive found nothing: returns
  // once the next may find something, `wake` is raised, `timeout` (at most
  // kLongestWait) passes or the link is lost. On a channel that is the
  // channel's own wait; a vendor's library sleeps a little.
  virtual WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) {
    if (waiter_ != nullptr) return waiter_->WaitForReceive(wake, std::min(timeout, kLongestWait), cause);
    if (receiveCallWaited_) return WaitOutcome::kReady;
    return wake.Sleep(std::min(timeout, kVendorSleep));
  }

  // The "485" pass-through mode reads raw bytes instead of frames.
  virtual bool RawMode() const { return false; }
  virtual size_t ReadRaw(uint8_t*, size_t) { return 0; }
  const LinkOptions& Options() const { return options_; }

 protected:
  // The kind's packing and call: 0 when the adapter took the frame.
  virtual int Transmit(const CanFrame& frame) = 0;
  virtual int Receive(CanFrame& buffer) = 0;
  // A failed sequence's code, remembering why it failed.
  uint8_t Failed(uint8_t code, std::string cause) {
    connectCause_ = std::move(cause);
    return code;
  }
  // Held exclusively by a close step, so no sender is inside the library.
  std::unique_lock<std::shared_mutex> LockOutSenders() { return std::unique_lock(closeGuard_); }
  // A vendor's library that has no wait of its own: the sleep after an empty receive.
  static constexpr std::chrono::microseconds kVendorSleep{1000};
  // A vendor's receive call that takes a wait time blocks this long for a frame.
  static constexpr int32_t kVendorReceiveWaitMs = 2;
  bool OnChannel() const { return waiter_ != nullptr; }
  // The wait time a receive call that takes one passes: 0 on a channel, whose own wait comes after.
  int32_t ReceiveCallWaitMs() const { return OnChannel() ? 0 : kVendorReceiveWaitMs; }
  // Set by a receive whose vendor call already waited, so that no sleep follows;
  // a call that failed at once still gets the sleep.
  void NoteReceiveCallWaited(bool waited) { receiveCallWaited_ = waited && !OnChannel(); }

 private:
  const std::atomic<uint32_t>& connected_;
  const LinkOptions& options_;
  ReceiveWaiter* const waiter_;
  bool receiveCallWaited_ = false;  // the link's reader only
  std::shared_mutex closeGuard_;
  std::string connectCause_;
};

}  // namespace vornix
