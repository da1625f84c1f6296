#include "session/sequence.h"

#include <algorithm>

namespace vornix {

namespace {

// `linkFailed` ends the sequence before a tick; the link's waiters are woken
// by a loss, so a wait in `look` ends with it.
void TickToEnd(Sequence& sequence, const OpClock& clock, const CancelToken* cancel, int lookMs,
               const std::function<void()>& look, const std::function<bool()>& linkFailed) {
  const CancelToken never;
  const CancelToken& stop = cancel ? *cancel : never;
  while (sequence.Running()) {
    if (stop.Cancelled()) {
      sequence.Cancel();
      return;
    }
    const int64_t untilDueUs = sequence.NextTickUs() - clock.NowUs();
    if (untilDueUs > 0) {
      const int ms = int(std::min<int64_t>(lookMs, (untilDueUs + 999) / 1000));
      // A cancel wakes the wait at once.
      if (!clock.SleepMs(ms, stop)) continue;
    }
    if (linkFailed && linkFailed()) return;
    if (look) look();
    if (linkFailed && linkFailed()) return;
    sequence.Tick(clock.NowUs());
  }
}

}  // namespace

void RunToEnd(Sequence& sequence, const OpClock& clock, const CancelToken* cancel, int lookMs,
              const std::function<void()>& look) {
  TickToEnd(sequence, clock, cancel, lookMs, look, {});
}

void RunToEnd(Sequence& sequence, ServoSession& session, const CancelToken* cancel, int lookMs,
              const std::function<void()>& look) {
  TickToEnd(sequence, session.Clock(), cancel, lookMs, look, [&] { return session.EndOnLinkFault(); });
}

}  // namespace vornix
