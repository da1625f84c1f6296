#include "session/register_read_sequence.h"

#include "ops/op_texts.h"
#include "servo/commands.h"
#include "servo/replies.h"

namespace vornix {
namespace {

constexpr int64_t kPassUs = 1000;  // one pass over the ring each millisecond

}  // namespace

bool RegisterReadSequence::Start(const RegisterAddress& address, int64_t nowUs) {
  result_ = {};
  cancelled_ = false;
  address_ = address;
  if (!session_.BeginSequence(address.servo)) return false;
  session_.Ring().Take(RingUser::RegisterRead);
  session_.Bus().Receive().DiscardUnread();
  result_.identifier = SendRegisterFrame(session_.Operation(), address, false, {}, events_);
  if (result_.identifier < 0) {
    Finish();
    return false;
  }
  session_.OnCancel([this] { Cancel(); });
  running_ = true;
  startUs_ = nowUs;
  dueUs_ = nowUs + kPassUs;
  return true;
}

void RegisterReadSequence::Tick(int64_t nowUs) {
  if (!running_ || nowUs < dueUs_) return;
  const CanFrame request = RegisterRead(address_.servo, address_.reg, address_.sub);
  ReceiveState& ring = session_.Bus().Receive();
  FrameRecord frame;
  // The whole ring each pass: several answers are all kept, in their order.
  while (ring.TakeOldest(frame)) {
    if (!IsRegisterReply(frame, request)) continue;
    result_.bytes.insert(result_.bytes.end(), frame.data.begin(), frame.data.begin() + frame.length);
    result_.answered = true;
  }
  if (result_.answered || nowUs - startUs_ > op_policy::kRegisterReadUs) return Finish();
  dueUs_ = nowUs + kPassUs;
}

void RegisterReadSequence::Cancel() {
  if (!running_) return;
  // Ended by its link rather than by the user: a failure, not a cancel.
  result_.linkFailed = session_.SequenceLinkFault() != ServoSession::LinkFault::kNone;
  cancelled_ = !result_.linkFailed;
  Finish();
}

void RegisterReadSequence::Finish() {
  running_ = false;
  session_.Ring().Give(RingUser::RegisterRead);
  session_.EndSequence();
}

RegisterReadResult ReadRegister(ServoSession& session, const RegisterAddress& address, OpEvents& events,
                                const CancelToken* cancel, bool* cancelled) {
  RegisterReadSequence read(session, events);
  if (read.Start(address, session.Clock().NowUs())) {
    constexpr int kLookMs = 1;  // the read's own pace: it looks at the ring every millisecond
    RunToEnd(read, session, cancel, kLookMs);
  }
  if (cancelled) *cancelled = read.Cancelled();
  return read.Result();
}

}  // namespace vornix
