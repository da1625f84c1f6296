#pragma once
// Restoring or saving a servo's factory settings: a three-frame exchange with
// a confirmation code read from the servo and sent back.

#include "ops/op_context.h"
#include "servo/commands.h"

namespace vornix {

enum class FactoryOperation { Restore, Save };

struct FactoryResult {
  bool success = false;  // either reply came: the code, or the servo's confirmation
  int servoId = 0;       // the servo's ID afterwards: it may answer under its factory ID
  bool cancelled = false;
};

// Servo 0 (every servo) or one beyond 255 is refused with a message and nothing is sent.
// `code` is the last code any servo handed out; it is sent when none comes
// now, and overwritten by every code reply. The outcome goes out as a status;
// after a success the operation pauses before the caller's scan.
FactoryResult RunFactoryExchange(const OpContext& context, FactoryOperation operation, int servo, FactoryCode& code,
                                 OpEvents& events);

}  // namespace vornix
