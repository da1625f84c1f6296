#pragma once
// A sequence of the session as a state machine on the session's clock: it
// starts, is ticked when its next step falls due (or sooner), and can be
// cancelled at any step. The window ticks it from its timers; the command
// line runs it to its end with RunToEnd, over the same code.

#include <cstdint>
#include <functional>

#include "session/servo_session.h"
#include "transport/cancel_token.h"
#include "transport/op_clock.h"

namespace vornix {

class Sequence {
 public:
  virtual ~Sequence() = default;
  // Does what is due at `nowUs` (clock time): sends, reads the ring, judges.
  virtual void Tick(int64_t nowUs) = 0;
  // Ends at once. Only stopping frames go out: the speed stop when the
  // sequence set the servo turning, the stream off when it switched it on.
  virtual void Cancel() = 0;
  virtual bool Running() const = 0;
  // When the next step falls due (clock time, µs).
  virtual int64_t NextTickUs() const = 0;
};

// The blocking form: ticks until the sequence ends. Between ticks it sleeps
// at most `lookMs` and runs `look` (a front end without a dispatcher reads
// the ring there); `cancel` (Ctrl+C) wakes the sleep and cancels the sequence.
void RunToEnd(Sequence& sequence, const OpClock& clock, const CancelToken* cancel, int lookMs,
              const std::function<void()>& look = {});
// The same for the session's running sequence, on the session's clock: a
// frame refused or the link lost ends it at once as a failure.
void RunToEnd(Sequence& sequence, ServoSession& session, const CancelToken* cancel, int lookMs,
              const std::function<void()>& look = {});

}  // namespace vornix
