/*
 * Carries the tool's frames to the simulated servos and queues what they send back until it is
 * due. Send and Receive both call AdvanceTo first, which collects the status streams. Transmit
 * then applies the reply faults, and Schedule puts a frame straight into toTool_ or, with bit
 * timing, into notReady_, from where PutReadyFramesOnWire reserves its stretch of wire. Receive
 * hands out the top of toTool_ once its time has come. mutex_ guards this state, and WaitForFrame
 * lets go of it while asleep so that a Send can move the wake-up.
 */
#include "sim/simulated_bus.h"

#include <algorithm>
#include <chrono>

namespace vornix::sim {
namespace {

ServoLink ServoLinkOf(const LinkConfig& link) { return {link.MaxFrameData(), link.kind == LinkKind::kCanFd}; }

}  // namespace

int64_t SimulatedBus::SteadyMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

SimulatedBus::SimulatedBus(const BenchConfig& config, Clock clock) : config_(config), clock_(std::move(clock)) {
  for (const ServoConfig& servo : config_.servos) {
    servos_.push_back(std::make_unique<SimulatedServo>(servo, ServoLinkOf(link_)));
    // Each servo draws its faults from its own generator, so traffic on one does not shift the
    // others' draws. Mixing in the ID keeps servos with equal seeds apart: seed 1 gives 7920 for
    // ID 1 and 7921 for ID 2.
    faultDice_.emplace_back(servo.seed * 7919u + servo.id);
  }
}

void SimulatedBus::Open(const LinkConfig& link) {
  std::lock_guard lock(mutex_);
  link_ = link;
  for (auto& servo : servos_) servo->SetLink(ServoLinkOf(link));
  open_ = true;
  // A reader that went to sleep on the closed bus has no wake-up set, so it needs one now in case
  // a servo is already streaming.
  if (readerWaiting_) SetReaderWakeUp(Now());
}

void SimulatedBus::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  toTool_ = {};
  notReady_ = {};
}

bool SimulatedBus::Send(const CanFrame& frame, bool fd) {
  std::lock_guard lock(mutex_);
  if (!open_ || frame.length > kMaxFrameData) return false;
  if (link_.kind == LinkKind::kClassicCan && (fd || frame.length > kClassicFrameData)) return false;
  if (link_.kind == LinkKind::kCanFd && !fd && frame.length > kClassicFrameData) return false;
  const int64_t now = Now();
  AdvanceTo(now);
  // The request has the wire at the first gap long enough for it.
  const int64_t arrived = config_.bitTiming ? wire_.Reserve(now, FrameDurationUs(frame, fd, link_)) : now;
  if (history_.size() == kHistoryFrames) history_.pop_front();
  history_.push_back({arrived, frame, fd});
  for (size_t i = 0; i < servos_.size(); ++i) {
    scratch_.clear();
    servos_[i]->OnFrame(frame, now, scratch_);
    for (TimedFrame reply : scratch_) {
      // A servo cannot answer before it has the whole request: one sent at 1000 that ends at 1130,
      // with 200 of latency, gives an answer ready at 1330.
      reply.atUs = std::max(reply.atUs, arrived) + config_.latencyUs;
      reply.fd = reply.fd || fd;  // a servo answers a CAN FD request in CAN FD
      Transmit(i, reply);
    }
  }
  // An answer due before the sleeping reader's wake-up brings that forward.
  if (readerWaiting_ && NextDueUs() < readerWakeUpUs_) SetReaderWakeUp(now);
  return true;
}

bool SimulatedBus::Receive(CanFrame& frame, bool& fd) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  const int64_t now = Now();
  AdvanceTo(now);
  if (toTool_.empty() || toTool_.top().atUs > now) return false;
  frame = toTool_.top().frame;
  fd = toTool_.top().fd;
  toTool_.pop();
  return true;
}

int64_t SimulatedBus::NextDueUs() const {
  int64_t due = toTool_.empty() ? INT64_MAX : toTool_.top().atUs;
  // The first frame to get the wire ends there at the soonest.
  if (!notReady_.empty()) due = std::min(due, wire_.EndIfReserved(notReady_.top().atUs, WireTimeUs(notReady_.top())));
  for (const auto& servo : servos_) {
    const int64_t next = servo->NextStreamUs();
    if (next == INT64_MAX) continue;
    // The estimate assumes a free wire, so the frame may in fact arrive later. A reader woken too
    // early finds nothing in Receive and has to wait again.
    int64_t wireUs = 0;
    if (config_.bitTiming) {
      CanFrame status;
      status.length = servo->StatusLength();
      wireUs = FrameDurationUs(status, status.length > kClassicFrameData, link_);
    }
    due = std::min(due, next + wireUs);
  }
  return due;
}

int64_t SimulatedBus::UntilNextFrameUs() const {
  std::lock_guard lock(mutex_);
  const int64_t due = NextDueUs();
  if (!open_ || due == INT64_MAX) return INT64_MAX;
  return std::max<int64_t>(0, due - Now());
}

WaitOutcome SimulatedBus::WaitForFrame(const WakeSignal& wake, std::chrono::microseconds timeout) {
  {
    std::lock_guard lock(mutex_);
    const int64_t now = Now();
    if (open_ && NextDueUs() <= now) return WaitOutcome::kReady;
    // Wake-up and flag are set under one lock, so a Send that comes before the sleep begins
    // already sees a waiting reader and can bring the timer forward.
    SetReaderWakeUp(now);
    readerWaiting_ = true;
  }
  std::string noCause;
  const WaitOutcome outcome = WaitReadable(due_.Descriptor(), wake, timeout, noCause, dueNow_.Descriptor());
  std::lock_guard lock(mutex_);
  readerWaiting_ = false;
  if (config_.onTimeDelivery) HoldBackForLateWakeUp();
  return outcome == WaitOutcome::kTimedOut ? WaitOutcome::kReady : outcome;
}

int64_t SimulatedBus::Now() const {
  lastNowUs_ = std::max(lastNowUs_, clock_() - heldBackUs_);
  return lastNowUs_;
}

int64_t SimulatedBus::NowUs() const {
  std::lock_guard lock(mutex_);
  return Now();
}

int64_t SimulatedBus::HeldBackUs() const {
  std::lock_guard lock(mutex_);
  return heldBackUs_;
}

// With a wake-up set for 5000, a clock reading of 5300 and nothing held back yet, 300 is added and
// the bus clock resumes at 5000. If another thread has already been given 5100, just 200 is added,
// because Now must not go back.
void SimulatedBus::HoldBackForLateWakeUp() {
  if (readerWakeUpUs_ == INT64_MAX) return;
  // Back to the frame's due time, or to the latest bus time anybody was given
  // meanwhile (a send from another thread), whichever is later.
  const int64_t late = clock_() - heldBackUs_ - std::max(readerWakeUpUs_, lastNowUs_);
  if (late > 0) heldBackUs_ += late;
}

bool SimulatedBus::ReaderWaiting() const {
  std::lock_guard lock(mutex_);
  return readerWaiting_;
}

void SimulatedBus::SetReaderWakeUp(int64_t nowUs) {
  readerWakeUpUs_ = open_ ? NextDueUs() : INT64_MAX;
  if (readerWakeUpUs_ == INT64_MAX) {
    due_.Disarm();
  } else if (readerWakeUpUs_ <= nowUs) {
    dueNow_.Raise();
  } else {
    due_.SetIn(readerWakeUpUs_ - nowUs);
  }
}

void SimulatedBus::AdvanceTo(int64_t nowUs) {
  for (size_t i = 0; i < servos_.size(); ++i) {
    scratch_.clear();
    servos_[i]->StreamUntil(nowUs, scratch_);
    for (const TimedFrame& status : scratch_) Transmit(i, status);
  }
  // Streams are collected first so that a status frame older than a waiting answer gets the wire
  // before it.
  PutReadyFramesOnWire(nowUs);
  // Every frame ready by now has its stretch: what ended before now cannot
  // matter to a later one, and a stream read without sends would pile it up.
  wire_.Forget(nowUs);
}

void SimulatedBus::PutReadyFramesOnWire(int64_t nowUs) {
  while (!notReady_.empty() && notReady_.top().atUs <= nowUs) {
    Delivery frame = notReady_.top();
    notReady_.pop();
    // atUs changes its meaning here, from the time the frame is ready to the time it is off the
    // wire, which is what toTool_ sorts by.
    frame.atUs = wire_.Reserve(frame.atUs, WireTimeUs(frame));
    toTool_.push(frame);
  }
}

// The servo's transmit path, where its reply faults act.
void SimulatedBus::Transmit(size_t servo, const TimedFrame& frame) {
  const ServoFaults& faults = servos_[servo]->Config().faults;
  std::uniform_real_distribution<double> share(0.0, 1.0);
  auto& dice = faultDice_[servo];
  if (faults.dropShare > 0 && share(dice) < faults.dropShare) return;
  TimedFrame out = frame;
  const bool late = faults.delayShare > 0 && share(dice) < faults.delayShare;
  if (late) out.atUs += faults.delayUs;
  Schedule(out, !late);
  if (faults.duplicateShare > 0 && share(dice) < faults.duplicateShare) Schedule(out, !late);
}

// A late frame does not hold the wire for the frames sent in the meantime.
void SimulatedBus::Schedule(const TimedFrame& frame, bool inTurn) {
  if (toTool_.size() + notReady_.size() >= config_.maxQueuedFrames) {
    ++lost_;
    return;
  }
  Delivery delivery{frame.atUs, order_++, frame.frame, frame.fd};
  if (config_.bitTiming && inTurn) {
    notReady_.push(delivery);
    return;
  }
  // A late frame pays its own wire time but reserves nothing: ready at 1000 with 130 on the wire,
  // it arrives at 1130 even if another frame has the wire then.
  if (config_.bitTiming) delivery.atUs += WireTimeUs(delivery);
  toTool_.push(delivery);
}

// look runs with mutex_ held, and the mutex is not recursive, so it must not call the bus's
// locking methods.
void SimulatedBus::Inspect(const std::function<void(const std::vector<std::unique_ptr<SimulatedServo>>&)>& look) const {
  std::lock_guard lock(mutex_);
  look(servos_);
}

size_t SimulatedBus::WireStretchesHeld() const {
  std::lock_guard lock(mutex_);
  return wire_.Stretches();
}

uint64_t SimulatedBus::FramesLost() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

std::vector<SimulatedBus::ReceivedFrame> SimulatedBus::History() const {
  std::lock_guard lock(mutex_);
  return {history_.begin(), history_.end()};
}

void SimulatedBus::ClearHistory() {
  std::lock_guard lock(mutex_);
  history_.clear();
}

}  // namespace vornix::sim
