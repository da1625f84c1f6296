#pragma once
// A repeating timer whose ticks keep to their deadlines: a thread of its own
// sleeps until each deadline (start + n × period) and hands the tick to the
// owner's thread as a queued call. The event loop's own timers wake up to a
// millisecond late (the loop polls in whole milliseconds), too coarse for a
// 1 ms or 10 ms frame cycle. Like a timer of the loop, a tick that comes while
// the previous one is still waiting is dropped, and a tick more than one
// period late does not make up the ones it missed.

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vornix {

class DeadlineTimer : public QObject {
 public:
  explicit DeadlineTimer(std::function<void()> onTick, QObject* parent = nullptr);
  ~DeadlineTimer() override;

  // Called on the owner's thread. Starting a running timer restarts it; a
  // period below 1 ms runs at 1 ms.
  void Start(int periodMs);
  // No tick runs after Stop returns, not even one already handed over.
  void Stop();
  bool IsActive() const { return active_; }
  int Interval() const { return periodMs_; }

 private:
  void Run();
  void Deliver(uint64_t generation);

  std::function<void()> onTick_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Under mutex_: what the pacing thread works to.
  bool quit_ = false;
  bool running_ = false;
  uint64_t generation_ = 0;  // changes on every start and stop
  std::chrono::microseconds period_{1000};
  std::atomic<bool> tickPending_{false};
  // The owner's thread only.
  bool active_ = false;
  int periodMs_ = 0;
  std::thread thread_;  // started by the first Start
};

}  // namespace vornix
