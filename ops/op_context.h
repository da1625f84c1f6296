#pragma once
// What every servo operation works with: the bus it sends on and reads the
// ring of, the clock its waits go through, and the cancel that ends it; and
// the events through which it tells its caller what today's front end shows.

#include <string_view>

#include "transport/cancel_token.h"
#include "transport/frame_bus.h"
#include "transport/op_clock.h"

namespace vornix {

struct OpContext {
  FrameBus& bus;
  const OpClock& clock;
  const CancelToken* cancel = nullptr;  // null: the operation runs to its end

  bool Cancelled() const { return cancel != nullptr && cancel->Cancelled(); }
  // Blocks for `ms` of the clock's time; false when cancelled before or
  // during it: a cancel wakes the wait at once.
  bool Sleep(int ms) const {
    if (cancel == nullptr) {
      clock.SleepMs(ms);
      return true;
    }
    return clock.SleepMs(ms, *cancel);
  }
};

// Called on the operation's own thread, at the point where the front end
// shows what it says. Texts are UTF-8.
class OpEvents {
 public:
  virtual ~OpEvents() = default;
  // A message the user must acknowledge (the window's message box).
  virtual void Message(std::string_view /*text*/) {}
  // The one-line outcome of the operation (the window's status label).
  virtual void Status(std::string_view /*text*/) {}
  // 0..100 while a transfer runs; the whole batch's when several run at once.
  virtual void Progress(int /*percent*/) {}
  // One servo's 0..100 while several are upgraded at once; told when it changes.
  virtual void ServoProgress(int /*servo*/, int /*percent*/) {}
  // One line of an upgrade report, "ID:03 升级成功！", and whether it is a success.
  virtual void ResultLine(std::string_view /*line*/, bool /*success*/) {}
};

}  // namespace vornix
