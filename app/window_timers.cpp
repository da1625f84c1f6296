/*
 * Gives numbered timers one interface over two kinds of timer: number 3 goes to the deadline
 * timer, the others to QTimers at index number - 1. Both kinds report to the same onTick_
 * callback.
 */
#include "app/window_timers.h"

namespace vornix {

WindowTimers::WindowTimers(std::function<void(int)> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)), cycle_([this] { onTick_(kCycleTimer); }) {
  for (int i = 0; i < int(timers_.size()); ++i) {
    timers_[i].setTimerType(Qt::PreciseTimer);
    // The number is captured by value, as i changes on: index 0 reports as timer 1.
    connect(&timers_[i], &QTimer::timeout, this, [this, number = i + 1] { onTick_(number); });
  }
}

void WindowTimers::SetTimer(int number, int periodMs) {
  if (number == kCycleTimer) return cycle_.Start(periodMs);
  // Numbers outside 1..4 are ignored.
  if (number < 1 || number > int(timers_.size())) return;
  timers_[number - 1].start(periodMs);
}

void WindowTimers::KillTimer(int number) {
  if (number == kCycleTimer) return cycle_.Stop();
  if (number < 1 || number > int(timers_.size())) return;
  timers_[number - 1].stop();
}

bool WindowTimers::IsRunning(int number) const {
  if (number == kCycleTimer) return cycle_.IsActive();
  return number >= 1 && number <= int(timers_.size()) && timers_[number - 1].isActive();
}

int WindowTimers::Period(int number) const {
  if (number == kCycleTimer) return cycle_.Interval();
  // A stopped QTimer still reports its last interval, so a nonzero period doesn't mean running.
  return number >= 1 && number <= int(timers_.size()) ? timers_[number - 1].interval() : 0;
}

}  // namespace vornix
