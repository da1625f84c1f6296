#pragma once
// The main window's four numbered timers: 1 upgrade monitor (10 ms), 2 lock
// sequence (2300 ms), 3 cyclic sender (user interval), 4 log timer (100 ms).
// Starting a running timer restarts it with the new period; every tick goes
// to one dispatcher with its number.

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "app/deadline_timer.h"

namespace vornix {

inline constexpr int kUpgradeMonitorTimer = 1;
inline constexpr int kLockSequenceTimer = 2;
inline constexpr int kCycleTimer = 3;
inline constexpr int kLogTimer = 4;

inline constexpr int kUpgradeMonitorPeriodMs = 10;
inline constexpr int kLockSequencePeriodMs = 2300;
inline constexpr int kLogTimerPeriodMs = 100;  // timer 3 takes the user's interval

class WindowTimers : public QObject {
  Q_OBJECT
 public:
  explicit WindowTimers(std::function<void(int)> onTick, QObject* parent = nullptr);

  void SetTimer(int number, int periodMs);
  void KillTimer(int number);
  bool IsRunning(int number) const;
  int Period(int number) const;

 private:
  std::array<QTimer, 4> timers_;  // the one of timer 3 is not used
  std::function<void(int)> onTick_;
  // Timer 3 paces the cyclic frames at the user's interval: its ticks keep to their deadlines.
  DeadlineTimer cycle_;
};

}  // namespace vornix
