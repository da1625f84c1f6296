/*
 * Drives one of two batch engines through the same steps: batch_ walks the list, asking PlanStart
 * for a request and Advance for the next servo, while atOnce_ takes the whole list with a single
 * request. Start claims the session's sequence and then the ring, and every way out after that
 * passes through Finish, which gives both back.
 */
#include "session/upgrade_batch_sequence.h"

#include "ops/op_texts.h"

namespace vornix {

namespace {
constexpr int64_t kPollUs = int64_t(op_policy::kUpgradePollMs) * 1000;
}  // namespace

std::vector<int> UpgradeBatchServos(const ServoRoster& roster, bool all, int selectedServo) {
  if (!all) return {selectedServo};
  if (roster.Servos().empty()) return {0};
  return roster.Servos();
}

bool UpgradeBatchSequence::Start(std::vector<int> servos, int endPauseMs, int64_t nowUs, const AllAtOnce* atOnce) {
  state_ = BatchState::NotStarted;
  if (servos.empty() || !session_.BeginSequence(servos.front())) return false;
  // Lets a cancel made through the session, by a link fault or a stop of everything, end this
  // batch at once.
  session_.OnCancel([this] { Cancel(); });
  // The transfer thread takes its answers from the ring from its first frame.
  session_.Ring().Take(RingUser::Upgrade);
  servos_ = std::move(servos);
  index_ = 0;
  endPauseMs_ = endPauseMs;
  step_ = Step::Transferring;
  // An earlier batch may have left this pointing at atOnce_.
  active_ = &batch_;
  if (atOnce) {
    const std::optional<UpgradeRequest> request = frontEnd_.BeforeStart(servos_.front());
    if (!request) {
      Finish();
      return false;
    }
    atOnce_ = std::make_unique<ParallelUpgradeBatch>(atOnce->bus, atOnce->link, servos_, *request, events_);
    atOnce_->SetClock(atOnce->transferClock);
    active_ = atOnce_.get();
  }
  state_ = active_->Begin();
  dueUs_ = nowUs + kPollUs;
  if (state_ == BatchState::Running) return true;
  Finish();
  return false;
}

// With a pause of 500 ms, the tick that sees the transfers end at time T sets the due time to T +
// 500000 µs, and the first tick at or after it finishes. State() already shows the result during
// the pause.
void UpgradeBatchSequence::Tick(int64_t nowUs) {
  if (step_ == Step::Pausing && nowUs >= dueUs_) return Finish();
  if (step_ != Step::Transferring) return;
  state_ = active_->Tick();
  dueUs_ = nowUs + kPollUs;
  if (state_ == BatchState::Running) return;
  if (endPauseMs_ <= 0) return Finish();
  step_ = Step::Pausing;
  dueUs_ = nowUs + int64_t(endPauseMs_) * 1000;
}

void UpgradeBatchSequence::Cancel() {
  if (step_ == Step::Idle) return;
  // In the closing pause no transfer is left to stop, yet the batch still ends as Cancelled.
  if (step_ == Step::Transferring) active_->Cancel();
  state_ = BatchState::Cancelled;
  Finish();
}

void UpgradeBatchSequence::Finish() {
  step_ = Step::Idle;
  session_.Ring().Give(RingUser::Upgrade);
  session_.EndSequence();
}

std::optional<UpgradePlan> UpgradeBatchSequence::PlanStart() {
  const int servo = servos_[index_];
  std::optional<UpgradeRequest> request = frontEnd_.BeforeStart(servo);
  if (!request) return std::nullopt;
  return UpgradePlan{servo, std::move(*request)};
}

std::optional<int> UpgradeBatchSequence::Advance() {
  if (index_ + 1 >= servos_.size()) return std::nullopt;
  return servos_[++index_];
}

BatchState RunUpgradeBatch(UpgradeBatchSequence& batch, std::vector<int> servos, int endPauseMs, const OpClock& clock,
                           const CancelToken* cancel, const AllAtOnce* atOnce) {
  if (!batch.Start(std::move(servos), endPauseMs, clock.NowUs(), atOnce)) return BatchState::NotStarted;
  RunToEnd(batch, clock, cancel, op_policy::kUpgradePollMs);
  return batch.State();
}

}  // namespace vornix
