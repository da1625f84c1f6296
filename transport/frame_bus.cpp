#include "transport/frame_bus.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cstring>
#include <utility>

#include "transport/clock.h"
#include "transport/rx_notify.h"

namespace vornix {

int FrameBus::SendFrame(const uint8_t id[4], const uint8_t* data, uint8_t format, uint8_t length) {
  if (length > kMaxFrameData) {  // no frame holds it whole
    notCarried_.fetch_add(1);
    return 1;
  }
  CanFrame frame;
  std::memcpy(frame.id.data(), id, 4);
  frame.format = format;
  frame.length = length;
  if (data != nullptr) std::memcpy(frame.data.data(), data, frame.length);
  return SendFrame(frame);
}

int FrameBus::SendFrame(const CanFrame& frame) {
  Send(frame);
  return 1;
}

SendOutcome FrameBus::Send(const CanFrame& frame) {
  SendOutcome outcome;
  const std::shared_ptr<FrameAdapter> adapter = Adapter();
  if (!adapter) return outcome;
  outcome.link = adapter->Capacity();
  outcome.problem = CarryProblemOf(frame, outcome.link);
  if (outcome.problem != CarryProblem::kNone) {
    notCarried_.fetch_add(1);
    outcome.kind = SendOutcome::Kind::kNotCarried;
    return outcome;
  }
  if (adapter->AdapterTransmit(frame)) {
    PublishLogLine(LogDirection::Sent, frame);
    outcome.kind = SendOutcome::Kind::kSent;
  } else {
    sendFailures_.fetch_add(1);
  }
  return outcome;
}

void FrameBus::StoreReceived(const CanFrame& frame, Notify notify) {
  receive_.Store(frame);
  PublishLogLine(LogDirection::Received, frame, notify);
}

bool FrameBus::WaitForFrame(std::chrono::microseconds timeout, const FrameWanted& wanted) {
  if (!turn_.HeldByThisThread()) return receive_.WaitForUnread(timeout, wanted);
  using std::chrono::steady_clock;
  const steady_clock::time_point end = steady_clock::now() + timeout;
  for (;;) {
    if (receive_.HoldsUnread(wanted)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - steady_clock::now());
    if (left.count() <= 0) return false;
    // The turn went back meanwhile (a release, a lost link): the ring it is.
    if (turn_.ReadFor(left) == WaitOutcome::kWoken) return receive_.WaitForUnread(left, wanted);
  }
}

void FrameBus::PublishLogLine(LogDirection direction, const CanFrame& frame, Notify notify) {
  char line[kMaxLogLine];
  const size_t length = FormatLogLine(line, elapsed_us(), direction, frame);
  PublishLogText(std::string_view(line, length), notify);
}

void FrameBus::PublishLogText(std::string_view text, Notify notify) {
  log_.Append(text);
  if (notify == Notify::kNow) PostRxNotify();
}

void FrameBus::ReportLinkLost(std::string cause) {
  {
    std::lock_guard lock(lossGuard_);
    linkLoss_ = std::move(cause);
    linkLossPending_.store(true);
  }
  receive_.WakeWaiters();
  if (QObject* target = notifyTarget_.load()) QCoreApplication::postEvent(target, new QEvent(WM_LINK_LOST));
}

std::string FrameBus::TakeLinkLoss() {
  std::lock_guard lock(lossGuard_);
  linkLossPending_.store(false);
  return std::exchange(linkLoss_, {});
}

int FrameBus::MaxDataLength() const {
  const std::shared_ptr<FrameAdapter> adapter = Adapter();
  return adapter ? adapter->MaxDataLength() : kMaxFrameData;
}

void FrameBus::SetAdapter(std::shared_ptr<FrameAdapter> adapter) {
  std::lock_guard lock(adapterGuard_);
  adapter_ = std::move(adapter);
}

std::shared_ptr<FrameAdapter> FrameBus::Adapter() const {
  std::lock_guard lock(adapterGuard_);
  return adapter_;
}

void FrameBus::SetNotifyTarget(QObject* target) { notifyTarget_.store(target); }

void FrameBus::PostRxNotify() {
  QObject* target = notifyTarget_.load();
  if (target == nullptr || notifyPending_.exchange(true)) return;
  QCoreApplication::postEvent(target, new QEvent(WM_RX_NOTIFY));
}

}  // namespace vornix
