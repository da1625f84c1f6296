#pragma once
// One adapter kind as the connection drives it: its open-and-initialise
// sequence, its packing for the send path, its receive poll and its close
// step, all through the declarations of its library.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "transport/frame_adapter.h"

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

class KindLink : public FrameAdapter {
 public:
  KindLink(const std::atomic<uint32_t>& connected, const LinkOptions& options)
      : connected_(connected), options_(options) {}

  // The kind's sequence; returns the connection result code.
  virtual uint8_t Connect(const ConnectRequest& request) = 0;
  // The close step; true when the kind counts it as a success.
  virtual bool Close(bool wasConnected) = 0;

  // Nothing goes out while not connected. Senders of several threads may call
  // at once; only the close step waits for them to leave the library.
  bool AdapterTransmit(const CanFrame& frame) final {
    if (connected_.load() == 0) return false;
    std::shared_lock inUse(closeGuard_);
    return Transmit(frame) == 0;
  }
  // 1 when a frame was delivered into `buffer`. Receive thread only.
  int AdapterReceive(CanFrame& buffer) {
    if (connected_.load() == 0) return 0;
    return Receive(buffer);
  }

  // The "485" pass-through mode reads raw bytes instead of frames.
  virtual bool RawMode() const { return false; }
  virtual size_t ReadRaw(uint8_t*, size_t) { return 0; }
  const LinkOptions& Options() const { return options_; }

 protected:
  // The kind's packing and call: 0 when the adapter took the frame.
  virtual int Transmit(const CanFrame& frame) = 0;
  virtual int Receive(CanFrame& buffer) = 0;
  // Held exclusively by a close step, so no sender is inside the library.
  std::unique_lock<std::shared_mutex> LockOutSenders() { return std::unique_lock(closeGuard_); }

 private:
  const std::atomic<uint32_t>& connected_;
  const LinkOptions& options_;
  std::shared_mutex closeGuard_;
};

}  // namespace vornix
