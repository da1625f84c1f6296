#include "upgrade/reply_demultiplexer.h"

#include <chrono>

#include "servo/register_id.h"

namespace vornix {
namespace {

// The longest wait on the ring; the thread looks at its stop flag after each.
constexpr std::chrono::milliseconds kLongestWait{10};

}  // namespace

bool FromServo(const FrameRecord& frame, TransferProtocol protocol, int servo) {
  if (protocol == TransferProtocol::CommandFrames) return frame.id[0] == uint8_t(servo);
  if (frame.format != kExtendedFormat) return false;
  const uint32_t identifier =
      uint32_t(frame.id[0]) | uint32_t(frame.id[1]) << 8 | uint32_t(frame.id[2]) << 16 | uint32_t(frame.id[3]) << 24;
  return RegisterId::FromValue(identifier).servo == (servo & 0x7F);
}

ReplyDemultiplexer::ReplyDemultiplexer(FrameBus& bus, TransferProtocol protocol, Observer seen)
    : bus_(bus), ring_(bus.Receive()), protocol_(protocol), seen_(std::move(seen)) {}

void ReplyDemultiplexer::Start() {
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void ReplyDemultiplexer::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
}

void ReplyDemultiplexer::Run() {
  // Without the turn (no receive thread, or it did not stand aside) the ring's wait serves.
  const BorrowedTurn reading(bus_.Turn());
  while (!stop_.load()) {
    if (bus_.WaitForFrame(kLongestWait)) CatchUp();
  }
}

void ReplyDemultiplexer::CatchUp() {
  std::lock_guard lock(takeGuard_);
  FrameRecord frame;
  while (ring_.TakeOldest(frame)) {
    if (seen_) seen_(frame);
    for (ServoLink* link : links_)
      if (FromServo(frame, protocol_, link->Servo())) link->Deliver(frame);
  }
}

}  // namespace vornix
