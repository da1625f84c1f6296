#pragma once
// What a transfer thread and the window's monitor share while a servo is
// upgraded. The thread writes progress and success and finally finished; the
// window reads them and acts once finished is set. The window may ask the
// thread to stop (adapter released, window closed).

#include <atomic>
#include <cstdint>

#include "transport/cancel_token.h"

namespace vornix {

// Progress values that also carry the result once a verification has run.
inline constexpr uint8_t kProgressVerifying = 99;  // final verification got no matching answer
inline constexpr uint8_t kProgressVerified = 100;  // the servo answered the verification with the image CRC

struct UpgradeState {
  std::atomic<bool> finished{false};
  std::atomic<bool> success{false};
  std::atomic<uint8_t> progress{0};  // 0..100
  // Set when the verification begins. The data phase reaches 99 % too, so only
  // this tells a failed verification from a servo that fell silent before it.
  std::atomic<bool> verifying{false};
  // Asked for by Stop(); wakes the transfer's pauses at once.
  CancelToken stop;
  // Set by the thread when the adapter did not take one of its frames: the
  // transfer ended there, since the servo never saw that frame.
  std::atomic<bool> sendRefused{false};

  void Reset() {
    finished = false;
    success = false;
    progress = 0;
    verifying = false;
    stop.Reset();
    sendRefused = false;
  }
};

}  // namespace vornix
