#include "session/sequence.h"

#include <algorithm>

namespace vornix {

void RunToEnd(Sequence& sequence, const OpClock& clock, const std::atomic<bool>* cancel, int lookMs,
              const std::function<void()>& look) {
  const std::atomic<bool> never{false};
  const std::atomic<bool>& stop = cancel ? *cancel : never;
  while (sequence.Running()) {
    if (stop.load()) {
      sequence.Cancel();
      return;
    }
    const int64_t untilDueUs = sequence.NextTickUs() - clock.NowUs();
    if (untilDueUs > 0) {
      const int ms = int(std::min<int64_t>(lookMs, (untilDueUs + 999) / 1000));
      if (!clock.SleepMs(ms, stop)) continue;
    }
    if (look) look();
    sequence.Tick(clock.NowUs());
  }
}

}  // namespace vornix
