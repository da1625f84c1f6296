#include "app/rx_notify_pacer.h"

#include <chrono>

namespace vornix {

int64_t RxNotifyPacer::SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RxNotifyPacer::RxNotifyPacer(std::function<void()> handle, Clock clock)
    : handle_(std::move(handle)), clock_(std::move(clock)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { HandleNow(); });
}

void RxNotifyPacer::OnNotify(bool now) {
  const int64_t since = clock_() - lastMs_;
  if (now || since >= kRxDispatchPeriodMs) {
    timer_.stop();
    HandleNow();
  } else if (!timer_.isActive()) {
    timer_.start(int(kRxDispatchPeriodMs - since));
  }
}

void RxNotifyPacer::HandleNow() {
  lastMs_ = clock_();
  handle_();
}

}  // namespace vornix
