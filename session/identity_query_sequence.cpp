#include "session/identity_query_sequence.h"

#include <algorithm>

#include "servo/commands.h"
#include "servo/replies.h"

namespace vornix {

void IdentityQuerySequence::Start(int servo, int64_t nowUs) {
  servo_ = servo;
  answer_ = {};
  assembly_ = {};
  // Listing the servo must not select another one in the front end meanwhile.
  flags_ = {.firstSegment = true, .notFound = false};
  running_ = true;
  // From the query to the answer the ring is this query's: the dispatcher would take the segments.
  session_.Ring().Take(RingUser::OneKeyTest);
  session_.Bus().Receive().DiscardUnread();
  giveUpUs_ = nowUs + int64_t(op_policy::kIdentityGiveUpMs) * 1000;
  Ask(nowUs);
}

void IdentityQuerySequence::Ask(int64_t nowUs) {
  session_.Bus().SendFrame(DeviceInfoQuery(servo_));
  nextAskUs_ = nowUs + int64_t(op_policy::kIdentityAskAgainMs) * 1000;
  nextLookUs_ = nowUs + int64_t(op_policy::kIdentityLookMs) * 1000;
}

int64_t IdentityQuerySequence::NextTickUs() const { return std::min({nextLookUs_, nextAskUs_, giveUpUs_}); }

void IdentityQuerySequence::Tick(int64_t nowUs) {
  if (!running_) return;
  FrameRecord frame;
  ReceiveState& ring = session_.Bus().Receive();
  ServoRoster& roster = session_.Roster();
  bool complete = false;
  while (ring.TakeOldest(frame)) {
    if (frame.id[0] != servo_ || !IsDeviceInfoReply(frame)) continue;
    HandleDeviceInfoReply(frame, assembly_, flags_, roster.Texts(), roster);
    complete = complete || (frame.length >= 2 && frame.data[1] >= 0x80);  // the final segment
  }
  if (complete) {
    answer_ = {true, std::string(roster.Texts().Text(servo_))};
    return End();
  }
  if (nowUs >= giveUpUs_) return End();
  if (nowUs >= nextAskUs_) return Ask(nowUs);
  // An early tick (the front end ticks for its own reasons) keeps the look that is due.
  if (nowUs >= nextLookUs_) nextLookUs_ = nowUs + int64_t(op_policy::kIdentityLookMs) * 1000;
}

void IdentityQuerySequence::Cancel() {
  answer_ = {};
  End();
}

void IdentityQuerySequence::End() {
  session_.Ring().Give(RingUser::OneKeyTest);
  running_ = false;
}

}  // namespace vornix
