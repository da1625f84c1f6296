#include "app/sequence_ticker.h"

#include <algorithm>
#include <utility>

namespace vornix {

SequenceTicker::SequenceTicker(const OpClock& clock) : clock_(clock) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { TickNow(); });
}

void SequenceTicker::Run(Sequence& sequence, std::function<void()> ended, ServoSession* session) {
  sequence_ = &sequence;
  session_ = session;
  ended_ = std::move(ended);
  TickNow();
}

void SequenceTicker::Poke() {
  if (sequence_ == nullptr) return;
  // Most frames change nothing: the timer stays as it was armed.
  if (sequence_->Running() && sequence_->NextTickUs() > clock_.NowUs()) return;
  TickNow();
}

void SequenceTicker::TickNow() {
  if (sequence_ == nullptr) return;
  const bool linkFailed = session_ != nullptr && session_->EndOnLinkFault();
  if (!linkFailed && sequence_->Running()) sequence_->Tick(clock_.NowUs());
  Arm();
}

void SequenceTicker::Arm() {
  if (sequence_->Running()) {
    const int64_t untilUs = sequence_->NextTickUs() - clock_.NowUs();
    // Rounded up: a tick before the step falls due would only arm again.
    timer_.start(int(std::clamp<int64_t>((untilUs + 999) / 1000, 0, 24 * 3600 * 1000)));
    return;
  }
  timer_.stop();
  sequence_ = nullptr;
  if (std::function<void()> ended = std::exchange(ended_, nullptr)) ended();
}

}  // namespace vornix
