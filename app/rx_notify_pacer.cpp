#include "app/rx_notify_pacer.h"

#include <chrono>

namespace vornix {

int64_t RxNotifyPacer::SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RxNotifyPacer::RxNotifyPacer(Window window, Clock clock) : window_(std::move(window)), clock_(std::move(clock)) {
  // Repeating while a stream lasts: the timer stays registered from period to period.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { OnPeriodEnd(); });
}

void RxNotifyPacer::OnNotify() {
  if (window_.frameByFrame()) {
    timer_.stop();
    ReleaseAndDispatch();
    return;
  }
  if (timer_.isActive()) return;  // a handling is due anyway
  const int64_t since = clock_() - lastMs_;
  if (since >= kRxDispatchPeriodMs) {
    Dispatch();
    timer_.start(kRxDispatchPeriodMs);
  } else {
    timer_.start(int(kRxDispatchPeriodMs - since));  // the rest of the period, then whole ones
  }
}

// The notification is still pending: frames that came during the period are
// in the ring, unannounced.
void RxNotifyPacer::OnPeriodEnd() {
  if (window_.frameByFrame() || window_.unread() == unreadAfterDispatch_) {
    timer_.stop();
    ReleaseAndDispatch();  // a frame stored before the release is taken here, one after it posts anew
    return;
  }
  if (timer_.interval() != kRxDispatchPeriodMs) timer_.start(kRxDispatchPeriodMs);
  Dispatch();
}

void RxNotifyPacer::Dispatch() {
  lastMs_ = clock_();
  window_.dispatch();
  unreadAfterDispatch_ = window_.unread();
}

void RxNotifyPacer::ReleaseAndDispatch() {
  window_.release();
  Dispatch();
}

}  // namespace vornix
