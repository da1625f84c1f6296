#include "session/scan_sequence.h"

#include <cstdio>

#include "ops/op_texts.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "transport/clock.h"

namespace vornix {
namespace {

// How often the ticks hand the worker's replies to the decoder.
constexpr int kLookMs = 5;

}  // namespace

ScanSequence::~ScanSequence() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

bool ScanSequence::Start(int64_t nowUs) {
  if (!session_.BeginSequence(kAllServos)) return false;
  session_.OnCancel([this] { Cancel(); });
  // From here the ring is the scan's: what comes while the bus settles is discarded.
  session_.Ring().Take(RingUser::Scan);
  session_.Roster().Clear();
  result_ = {};
  assembly_ = {};
  flags_ = {};
  duplicates_ = {};
  stop_ = false;
  queried_ = false;
  replies_.clear();
  sendTimeoutUs_.reset();
  step_ = Step::Settling;
  dueUs_ = nowUs + int64_t(op_policy::kScanSettleMs) * 1000;
  return true;
}

void ScanSequence::Tick(int64_t nowUs) {
  if (step_ == Step::Idle || nowUs < dueUs_) return;
  dueUs_ = nowUs + int64_t(kLookMs) * 1000;
  if (step_ == Step::Settling) {
    ReceiveState& ring = session_.Bus().Receive();
    ring.SetRxSeen(0);
    ring.DiscardUnread();
    step_ = Step::Querying;
    worker_ = std::thread([this] { Query(); });
    return;
  }
  const bool queried = queried_.load();
  TakeReplies();
  if (queried) Finish(false);
}

void ScanSequence::Query() {
  FrameBus& bus = session_.Bus();
  ReceiveState& ring = bus.Receive();
  const OpClock& clock = session_.Clock();
  std::vector<FrameRecord> taken;
  for (int id = 1; id <= op_policy::kLastScannedId && !stop_.load(); ++id) {
    const int64_t before = clock.NowUs();
    bus.SendFrame(DeviceInfoQuery(id));
    const int64_t took = clock.NowUs() - before;
    if (took > op_policy::kSendTimeoutUs) {
      std::lock_guard lock(repliesLock_);
      sendTimeoutUs_ = took;
      break;
    }
    busy_wait_us(1000);
    // Every frame taken is consumed; only the identity replies are kept.
    FrameRecord frame;
    while (ring.TakeOldest(frame))
      if (IsDeviceInfoReply(frame)) taken.push_back(frame);
    if (taken.empty()) continue;
    std::lock_guard lock(repliesLock_);
    replies_.insert(replies_.end(), taken.begin(), taken.end());
    taken.clear();
  }
  bus.SendFrame(ScanEnd());
  queried_ = true;
}

void ScanSequence::TakeReplies() {
  std::vector<FrameRecord> replies;
  {
    std::lock_guard lock(repliesLock_);
    replies.swap(replies_);
    if (sendTimeoutUs_) result_.sendTimeoutUs = sendTimeoutUs_;
  }
  ServoRoster& roster = session_.Roster();
  for (const FrameRecord& frame : replies) {
    duplicates_.See(frame);
    HandleDeviceInfoReply(frame, assembly_, flags_, roster.Texts(), roster);
  }
}

void ScanSequence::Cancel() {
  if (step_ == Step::Idle) return;
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  TakeReplies();
  Finish(true);
}

void ScanSequence::Finish(bool cancelled) {
  if (worker_.joinable()) worker_.join();
  if (result_.sendTimeoutUs) {
    char text[160];
    std::snprintf(text, sizeof text, op_texts::kSendTimeout, static_cast<long long>(*result_.sendTimeoutUs));
    events_.Message(text);
  }
  ServoRoster& roster = session_.Roster();
  result_.cancelled = cancelled;
  result_.servos = roster.Servos();
  result_.duplicates = duplicates_.Duplicates();
  for (int id : result_.duplicates) roster.Texts().Clear(uint8_t(id));
  step_ = Step::Idle;
  session_.Ring().Give(RingUser::Scan);
  session_.EndSequence();
}

ScanResult ScanServos(ServoSession& session, OpEvents& events, const CancelToken* cancel) {
  ScanSequence scan(session, events);
  if (!scan.Start(session.Clock().NowUs())) return {};
  RunToEnd(scan, session.Clock(), cancel, kLookMs);
  return scan.Result();
}

}  // namespace vornix
