#pragma once
// The ReceiveThread: while connected, polls the adapter without pause, stores
// every frame, logs it and notifies the main window. It leaves its loop at the
// first pass that finds the connection released.

#include <string>
#include <thread>

#include "transport/frame_bus.h"
#include "transport/kind_link.h"

namespace vornix {

// The text of raw "485" bytes: "%02x " per byte with the hex option, else one
// character per byte (its code is the byte's value). No time stamp, no line break.
std::string RawBytesText(const uint8_t* bytes, size_t count, bool hex);

// The loop itself, on the calling thread; returns 1 when it ends.
int RunReceiveLoop(FrameBus& bus, KindLink& link);

class ReceiveThread {
 public:
  ~ReceiveThread() { Join(); }
  // False when the thread could not be created.
  bool Start(FrameBus& bus, KindLink& link);
  // Waits until the loop has ended; the caller clears Connected first.
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace vornix
