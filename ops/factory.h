#pragma once
// Restoring or saving a servo's factory settings: a three-frame exchange with
// a confirmation code read from the servo and sent back (the exchange itself
// is a sequence of the session).

#include "servo/commands.h"

namespace vornix {

enum class FactoryOperation { Restore, Save };

struct FactoryResult {
  bool success = false;  // either reply came: the code, or the servo's confirmation
  int servoId = 0;       // the servo's ID afterwards: it may answer under its factory ID
  bool cancelled = false;
  // A frame refused or the link lost ended it: a failure, never a cancel.
  // After the servo's confirmation the outcome stands, but no scan follows.
  bool linkFailed = false;
};

}  // namespace vornix
