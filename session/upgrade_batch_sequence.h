#pragma once
// A firmware upgrade batch as a sequence of the session: the servos are fixed
// when it starts (the one selected servo, or every servo of the roster), each
// is upgraded in turn by the transfer thread and reported on a line of its
// own, up to the list's end or the entry 254, and a pause closes the batch
// before the caller's scan. The ring is the batch's from its start to its
// end; a cancel stops the running transfer and reports nothing more.
// Started all at once, every servo of the list is upgraded at the same time
// instead, each line coming as its transfer ends.

#include <memory>
#include <optional>
#include <vector>

#include "ops/parallel_upgrade.h"
#include "ops/upgrade_run.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

// What the front end reads before each servo's start.
class UpgradeBatchFrontEnd {
 public:
  virtual ~UpgradeBatchFrontEnd() = default;
  // The request for `servo`; nothing when the front end could not read what
  // it needs (it has said why), which ends the batch.
  virtual std::optional<UpgradeRequest> BeforeStart(int servo) = 0;
};

// The same request for every servo (the command line, the benches).
class FixedUpgradeRequest : public UpgradeBatchFrontEnd {
 public:
  explicit FixedUpgradeRequest(UpgradeRequest request) : request_(std::move(request)) {}
  std::optional<UpgradeRequest> BeforeStart(int) override { return request_; }

 private:
  UpgradeRequest request_;
};

// The servos of a batch: every servo of the roster in its order when `all`
// (servo 0, which is refused, when it lists none), else the selected one.
std::vector<int> UpgradeBatchServos(const ServoRoster& roster, bool all, int selectedServo);

// What a batch of every servo at once runs on: the bus, the rates its send
// queue is paced to, and the clock of the transfers' limits and pauses.
struct AllAtOnce {
  FrameBus& bus;
  sim::LinkConfig link;
  OpClock transferClock;
};

class UpgradeBatchSequence : public Sequence, private UpgradeBatchHost {
 public:
  UpgradeBatchSequence(ServoSession& session, UpgradeRun& run, UpgradeBatchFrontEnd& frontEnd, OpEvents& events)
      : session_(session), frontEnd_(frontEnd), events_(events), batch_(run, *this, events) {}

  // Begins the session's sequence and the first servo's transfer, or with
  // `atOnce` every servo's (the front end is asked once, for the first);
  // false, with nothing sent, while another sequence runs or when the first
  // start was refused (its checks have told the user). `endPauseMs` closes the batch.
  bool Start(std::vector<int> servos, int endPauseMs, int64_t nowUs, const AllAtOnce* atOnce = nullptr);
  // While transfers run, every tick looks at the transfer (the caller's
  // timer sets the pace); during the closing pause only its end counts.
  void Tick(int64_t nowUs) override;
  void Cancel() override;
  bool Running() const override { return step_ != Step::Idle; }
  int64_t NextTickUs() const override { return dueUs_; }

  bool Transferring() const { return step_ == Step::Transferring; }
  // Whether this batch upgrades every servo at once, and those whose transfers still run.
  bool UpgradesAllAtOnce() const { return active_ != &batch_; }
  std::vector<ServoPercent> RunningServos() const {
    return atOnce_ && Transferring() ? atOnce_->RunningServos() : std::vector<ServoPercent>{};
  }
  // Running while transfers run; Done once the last line is reported (the
  // closing pause may still run); Cancelled after a cancel.
  BatchState State() const { return state_; }
  const std::vector<UpgradeOutcome>& Outcomes() const { return active_->Outcomes(); }
  // What the first servo's checks found; after a refused start, why.
  const UpgradePreparation& FirstPreparation() const { return active_->FirstPreparation(); }

 private:
  enum class Step { Idle, Transferring, Pausing };

  std::optional<UpgradePlan> PlanStart() override;
  std::optional<int> Advance() override;
  void Finish();

  ServoSession& session_;
  UpgradeBatchFrontEnd& frontEnd_;
  OpEvents& events_;
  UpgradeBatch batch_;
  std::unique_ptr<ParallelUpgradeBatch> atOnce_;
  TickedUpgradeBatch* active_ = &batch_;
  std::vector<int> servos_;
  size_t index_ = 0;
  int endPauseMs_ = 0;
  Step step_ = Step::Idle;
  BatchState state_ = BatchState::NotStarted;
  int64_t dueUs_ = 0;
};

// The blocking form, for the command line; `cancel` (Ctrl+C) cancels it.
BatchState RunUpgradeBatch(UpgradeBatchSequence& batch, std::vector<int> servos, int endPauseMs, const OpClock& clock,
                           const CancelToken* cancel, const AllAtOnce* atOnce = nullptr);

}  // namespace vornix
