#include "ops/upgrade_run.h"

#include <cstdio>

#include "ops/op_texts.h"
#include "ops/upgrade_result.h"
#include "servo/commands.h"

namespace vornix {

bool UpgradeRun::Start(int servo, const UpgradeRequest& request, OpEvents& events) {
  servo_ = servo;
  preparation_ = PrepareUpgradeImage(servo, request, events);
  if (!preparation_.image) return false;
  // The register-frame transfer's data frames hold 64 bytes: a classic link
  // carries none of them, and the transfer would only wait for answers.
  if (request.protocol == TransferProtocol::RegisterFrames && bus_.MaxDataLength() < kFdUpgradeDataLength) {
    char text[160];
    std::snprintf(text, sizeof text, op_texts::kFrameTooLong, bus_.MaxDataLength(), kFdUpgradeDataLength);
    preparation_ = {};
    preparation_.failure = text;
    events.Message(text);
    return false;
  }
  UpgradeImage image = std::move(*preparation_.image);
  preparation_.image.reset();
  if (!transfer_.Start(request.protocol, servo, std::move(image))) {
    preparation_.failure = op_texts::kThreadFailed;
    events.Message(op_texts::kThreadFailed);
    return false;
  }
  pending_ = true;
  return true;
}

std::optional<UpgradeOutcome> UpgradeRun::Poll() {
  const UpgradeState& state = transfer_.State();
  if (!pending_ || !state.finished.load()) return std::nullopt;
  transfer_.Join();
  pending_ = false;
  UpgradeOutcome outcome;
  outcome.servo = servo_;
  outcome.started = true;
  outcome.success = state.success.load();
  outcome.text =
      UpgradeResultText(outcome.success, state.verifying.load(), state.progress.load(), state.sendRefused.load());
  return outcome;
}

BatchState UpgradeBatch::Begin() {
  outcomes_.clear();
  state_ = StartCurrent(true);
  return state_;
}

BatchState UpgradeBatch::StartCurrent(bool first) {
  for (;;) {
    const std::optional<UpgradePlan> plan = host_.PlanStart();
    if (!plan) return first ? BatchState::NotStarted : BatchState::Done;
    if (run_.Start(plan->servo, plan->request, events_)) return BatchState::Running;
    // The first servo's refusal was told by its checks; it starts no batch.
    if (first) return BatchState::NotStarted;
    UpgradeOutcome refused;
    refused.servo = plan->servo;
    refused.text = run_.LastPreparation().failure;
    Report(refused);
    if (!MoveOn()) return BatchState::Done;
  }
}

bool UpgradeBatch::MoveOn() {
  const std::optional<int> next = host_.Advance();
  return next && *next != op_policy::kBatchEndId;
}

BatchState UpgradeBatch::Tick() {
  if (state_ != BatchState::Running) return state_;
  events_.Progress(run_.Progress());
  const std::optional<UpgradeOutcome> outcome = run_.Poll();
  if (!outcome) return state_;
  if (outcome->success) events_.Progress(100);
  Report(*outcome);
  state_ = MoveOn() ? StartCurrent(false) : BatchState::Done;
  return state_;
}

void UpgradeBatch::Cancel() {
  run_.Stop();
  run_.Poll();  // the stopped transfer's outcome is not reported
  state_ = BatchState::Cancelled;
}

void ReportUpgradeOutcome(OpEvents& events, const UpgradeOutcome& outcome) {
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, op_texts::kResultLine, outcome.servo);
  events.ResultLine(prefix + outcome.text, outcome.success);
}

void UpgradeBatch::Report(const UpgradeOutcome& outcome) {
  ReportUpgradeOutcome(events_, outcome);
  outcomes_.push_back(outcome);
}

}  // namespace vornix
