#pragma once
// Firmware upgrades: one servo's run (image checks, the transfer thread and
// its outcome) and a batch over several servos, one after the other, each
// reported on a line of its own. The session's batch sequence drives a batch
// (Begin, then Tick every 10 ms).

#include <optional>
#include <string>
#include <vector>

#include "ops/op_context.h"
#include "ops/upgrade_preparation.h"
#include "upgrade/upgrade_transfer.h"

namespace vornix {

struct UpgradeOutcome {
  int servo = 0;
  bool started = false;  // false: refused before its transfer (`text` says why)
  bool success = false;
  std::string text;  // "升级成功！", "设备无响应！", ... or the refusal
};

class UpgradeRun {
 public:
  explicit UpgradeRun(FrameBus& bus) : bus_(bus), transfer_(bus) {}
  // A transfer on a link it shares with other servos' transfers.
  UpgradeRun(FrameBus& bus, TransferLink& link) : bus_(bus), transfer_(link) {}

  // Checks the target and the file and starts the transfer thread; false when
  // nothing started: the events have said why, and the returned preparation
  // carries it in one line.
  bool Start(int servo, const UpgradeRequest& request, OpEvents& events);
  const UpgradePreparation& LastPreparation() const { return preparation_; }
  // Nothing while the transfer runs; once it has ended, its outcome (once).
  std::optional<UpgradeOutcome> Poll();
  int Progress() const { return transfer_.State().progress.load(); }
  // Ends a running transfer without success and waits for its thread.
  void Stop() { transfer_.Stop(); }
  bool Running() const { return transfer_.Running(); }
  UpgradeTransfer& Transfer() { return transfer_; }

 private:
  FrameBus& bus_;
  UpgradeTransfer transfer_;
  UpgradePreparation preparation_;
  int servo_ = 0;
  bool pending_ = false;  // started, outcome not yet collected
};

// What a batch asks of its front end.
struct UpgradePlan {
  int servo = 0;
  UpgradeRequest request;
};
class UpgradeBatchHost {
 public:
  virtual ~UpgradeBatchHost() = default;
  // Before each start: the servo to upgrade now and how; nothing when the
  // front end could not read what it needs (it has said why), which ends the batch.
  virtual std::optional<UpgradePlan> PlanStart() = 0;
  // Steps to the batch's next servo; nothing once it has none.
  virtual std::optional<int> Advance() = 0;
};

enum class BatchState { NotStarted, Running, Done, Cancelled };

// A batch its front end ticks every 10 ms: one servo after the other, or all at once.
class TickedUpgradeBatch {
 public:
  virtual ~TickedUpgradeBatch() = default;
  // Starts the first servo. NotStarted when its own checks refused it (they
  // have told the user; nothing is reported as a line).
  virtual BatchState Begin() = 0;
  // One look at the running transfers: the progress, and each ended one's
  // line. An entry refused before its transfer gets a line with its own reason.
  virtual BatchState Tick() = 0;
  // Stops the running transfers; the batch reports nothing more.
  virtual void Cancel() = 0;
  virtual const std::vector<UpgradeOutcome>& Outcomes() const = 0;
  // What the first servo's checks found; after Begin returned NotStarted, why.
  virtual const UpgradePreparation& FirstPreparation() const = 0;
};

// The line of one servo's outcome: "ID:03 " and its text.
void ReportUpgradeOutcome(OpEvents& events, const UpgradeOutcome& outcome);

class UpgradeBatch : public TickedUpgradeBatch {
 public:
  UpgradeBatch(UpgradeRun& run, UpgradeBatchHost& host, OpEvents& events) : run_(run), host_(host), events_(events) {}

  BatchState Begin() override;
  // After each servo's line the next servo, up to the list's end or the entry 254.
  BatchState Tick() override;
  void Cancel() override;

  const std::vector<UpgradeOutcome>& Outcomes() const override { return outcomes_; }
  const UpgradePreparation& FirstPreparation() const override { return run_.LastPreparation(); }

 private:
  BatchState StartCurrent(bool first);
  // Moves on, or ends the batch; false at its end.
  bool MoveOn();
  void Report(const UpgradeOutcome& outcome);

  UpgradeRun& run_;
  UpgradeBatchHost& host_;
  OpEvents& events_;
  std::vector<UpgradeOutcome> outcomes_;
  BatchState state_ = BatchState::NotStarted;
};

}  // namespace vornix
