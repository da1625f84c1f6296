#include "ops/parallel_upgrade.h"

#include <algorithm>

#include "ops/op_texts.h"

namespace vornix {

ParallelUpgradeBatch::ParallelUpgradeBatch(FrameBus& bus, const sim::LinkConfig& link, std::vector<int> servos,
                                           UpgradeRequest request, OpEvents& events)
    : bus_(bus),
      request_(std::move(request)),
      events_(events),
      pacer_(bus, link),
      demultiplexer_(bus, request_.protocol, [this](const FrameRecord& frame) { pacer_.NoteReceived(frame); }) {
  const auto end = std::find(servos.begin(), servos.end(), op_policy::kBatchEndId);
  for (auto it = servos.begin(); it != end; ++it) {
    Member member;
    member.servo = *it;
    member.link = std::make_unique<ServoLink>(*it, pacer_, [this] { demultiplexer_.CatchUp(); });
    member.run = std::make_unique<UpgradeRun>(bus_, *member.link);
    demultiplexer_.Add(*member.link);
    members_.push_back(std::move(member));
  }
}

ParallelUpgradeBatch::~ParallelUpgradeBatch() {
  for (Member& member : members_) member.run->Stop();
  demultiplexer_.Stop();
}

BatchState ParallelUpgradeBatch::Begin() {
  outcomes_.clear();
  if (members_.empty()) return state_ = BatchState::NotStarted;
  // Every transfer discards its unread replies first: the demultiplexer reads the ring before any starts.
  demultiplexer_.Start();
  for (size_t i = 0; i < members_.size(); ++i) {
    Member& member = members_[i];
    member.run->Transfer().SetClock(clock_);
    if (member.run->Start(member.servo, request_, events_)) continue;
    // The first servo's refusal was told by its checks; it starts no batch.
    if (i == 0) {
      demultiplexer_.Stop();
      return state_ = BatchState::NotStarted;
    }
    member.ended = true;
    UpgradeOutcome refused;
    refused.servo = member.servo;
    refused.text = member.run->LastPreparation().failure;
    Report(refused);
  }
  // Even a transfer that has ended by now is reported by the first tick.
  return state_ = BatchState::Running;
}

BatchState ParallelUpgradeBatch::Tick() {
  if (state_ != BatchState::Running) return state_;
  int sum = 0;
  bool running = false;
  for (Member& member : members_) {
    if (!member.ended) {
      const int progress = member.run->Progress();
      if (progress != member.shownProgress) events_.ServoProgress(member.servo, progress);
      member.shownProgress = progress;
      if (const std::optional<UpgradeOutcome> outcome = member.run->Poll()) {
        member.ended = true;
        if (outcome->success && member.shownProgress != 100) events_.ServoProgress(member.servo, 100);
        Report(*outcome);
      }
    }
    running = running || !member.ended;
    sum += member.ended ? 100 : member.shownProgress;
  }
  events_.Progress(sum / int(members_.size()));
  if (!running) Finish();
  return state_;
}

const UpgradePreparation& ParallelUpgradeBatch::FirstPreparation() const {
  static const UpgradePreparation kNone;
  return members_.empty() ? kNone : members_.front().run->LastPreparation();
}

std::vector<ServoPercent> ParallelUpgradeBatch::RunningServos() const {
  std::vector<ServoPercent> running;
  for (const Member& member : members_)
    if (!member.ended) running.push_back({member.servo, std::max(0, member.shownProgress)});
  return running;
}

void ParallelUpgradeBatch::Cancel() {
  for (Member& member : members_) {
    member.run->Stop();
    member.run->Poll();  // a stopped transfer's outcome is not reported
  }
  demultiplexer_.Stop();
  state_ = BatchState::Cancelled;
}

void ParallelUpgradeBatch::Finish() {
  demultiplexer_.Stop();
  state_ = BatchState::Done;
}

void ParallelUpgradeBatch::Report(const UpgradeOutcome& outcome) {
  ReportUpgradeOutcome(events_, outcome);
  outcomes_.push_back(outcome);
}

}  // namespace vornix
