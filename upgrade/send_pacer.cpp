#include "upgrade/send_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "transport/timer_slack.h"

namespace vornix {

SendPacer::SendPacer(FrameBus& bus, const sim::LinkConfig& link, Clock clock, Sleeper sleep)
    : bus_(bus), link_(link), clock_(std::move(clock)), sleep_(std::move(sleep)) {}

int64_t SendPacer::SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SendPacer::SleepUs(int64_t us) {
  UseBusTimerSlack();
  std::this_thread::sleep_for(std::chrono::microseconds(us));
}

int64_t SendPacer::WireTimeUs(const CanFrame& frame) const {
  // A CAN FD link carries every frame of the tool in CAN FD.
  return sim::FrameDurationUs(frame, link_.kind == sim::LinkKind::kCanFd, link_);
}

SendOutcome SendPacer::Send(const CanFrame& frame) {
  Turn turn;
  std::unique_lock lock(mutex_);
  queue_.push_back(&turn);
  turn.head = queue_.front() == &turn;
  turn.go.wait(lock, [&] { return turn.head; });
  // Only the head sends; a received frame may move the link's free time while it sleeps.
  for (int64_t wait; (wait = wireFreeUs_ - kLeadUs - clock_()) > 0;) {
    lock.unlock();
    sleep_(wait);
    lock.lock();
  }
  lock.unlock();
  const SendOutcome outcome = bus_.Send(frame);
  lock.lock();
  if (outcome.Sent()) wireFreeUs_ = std::max(wireFreeUs_, clock_()) + WireTimeUs(frame);
  queue_.pop_front();
  if (!queue_.empty()) {
    queue_.front()->head = true;
    queue_.front()->go.notify_one();
  }
  return outcome;
}

void SendPacer::NoteReceived(const FrameRecord& frame) {
  CanFrame received;
  received.format = frame.format;
  received.length = frame.length;
  received.id = frame.id;
  received.data = frame.data;
  const int64_t wire = WireTimeUs(received);
  std::lock_guard lock(mutex_);
  // Only while frames of the tool still wait for the wire does it push them back.
  if (wireFreeUs_ > clock_()) wireFreeUs_ += wire;
}

}  // namespace vornix
