#pragma once
// When the lines of a recorded trace (PCAN, candump) are due: each at the
// schedule's start plus its offset from the line that started the schedule.
// A first offset, an offset after one of 0 or less, and an offset that goes
// back start the schedule again from their line: it is due at once.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "script/script_line.h"

namespace vornix {

// The longest schedule a script can ask for, about 31 years: keeps the
// deadlines inside the clock's range whatever the file says.
inline constexpr double kMaxScheduleUs = 1e15;

inline int64_t SaturatedUs(double us) { return int64_t(std::clamp(us, -kMaxScheduleUs, kMaxScheduleUs)); }

// A recorded line's offset in microseconds, when it has one: the millisecond
// offset to the nearest microsecond, since a decimal offset such as 3600000.1
// is held a hair below its value and would otherwise lose a microsecond.
inline std::optional<int64_t> RecordedOffsetUs(const ScriptLine& line) {
  if (line.timeUs) return line.timeUs;
  if (line.timeStamp) return SaturatedUs(std::round(*line.timeStamp * 1000.0));
  return std::nullopt;
}

class RecordedPacing {
 public:
  struct Due {
    bool restart = false;     // the schedule starts again from this line, now
    int64_t fromStartUs = 0;  // otherwise: due this long after the schedule's start
  };
  Due Next(int64_t offsetUs) {
    Due due;
    if (previousUs_ > 0 && offsetUs >= previousUs_) {
      due.fromStartUs = offsetUs - originUs_;
    } else {
      due.restart = true;
      originUs_ = offsetUs;
    }
    previousUs_ = offsetUs;
    return due;
  }
  // At the first line again (a looping run).
  void Restart() { previousUs_ = 0; }

 private:
  int64_t originUs_ = 0;
  int64_t previousUs_ = 0;  // 0: no earlier offset, as at the start
};

}  // namespace vornix
