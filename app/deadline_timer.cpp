/*
 * Paces ticks on a worker thread and runs the callback on the thread that owns the object. Start
 * and Stop change the shared state under mutex_, raise generation_ and wake the worker. Run waits
 * out each deadline and queues Deliver, which drops ticks of an earlier generation; this needs an
 * event loop on the owner's thread.
 */
#include "app/deadline_timer.h"

#include <sys/prctl.h>

#include <algorithm>

namespace vornix {

using SteadyClock = std::chrono::steady_clock;

DeadlineTimer::DeadlineTimer(std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {}

DeadlineTimer::~DeadlineTimer() {
  {
    // Setting quit_ under the lock keeps the worker from missing it between its test and its wait.
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DeadlineTimer::Start(int periodMs) {
  {
    std::lock_guard lock(mutex_);
    running_ = true;
    period_ = std::chrono::milliseconds(std::max(periodMs, 1));
    ++generation_;
  }
  wake_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  active_ = true;
  periodMs_ = periodMs;
}

void DeadlineTimer::Stop() {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
    ++generation_;
  }
  wake_.notify_all();
  active_ = false;
}

void DeadlineTimer::Run() {
  // The kernel may otherwise let a deadline slip by its default 50 us of slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
  std::unique_lock lock(mutex_);
  // Starts out different from generation_, so the first running pass sets a fresh deadline.
  uint64_t started = generation_ - 1;  // the generation the deadlines belong to
  SteadyClock::time_point next;
  while (!quit_) {
    if (!running_) {
      wake_.wait(lock, [this] { return quit_ || running_; });
      continue;
    }
    if (started != generation_) {
      started = generation_;
      next = SteadyClock::now() + period_;
    }
    if (wake_.wait_until(lock, next, [&] { return quit_ || started != generation_; })) continue;
    next += period_;
    // With a 10 ms period, a deadline of 100 noticed at 125 gives 110, already past, so the next
    // one becomes 135.
    if (const SteadyClock::time_point now = SteadyClock::now(); next <= now) next = now + period_;
    if (!tickPending_.exchange(true)) {
      const uint64_t generation = generation_;
      QMetaObject::invokeMethod(
          this, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
    }
  }
}

void DeadlineTimer::Deliver(uint64_t generation) {
  // Cleared before the generation test, so a discarded tick does not block later ones.
  tickPending_.store(false);
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return;  // stopped or restarted since
  }
  // Called without the lock, so the callback may itself call Start or Stop.
  onTick_();
}

}  // namespace vornix
