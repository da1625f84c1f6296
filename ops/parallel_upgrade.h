#pragma once
// Every servo of a list upgraded at the same time on one bus. Each servo runs
// its own transfer, the same one as a single upgrade, on a link of its own:
// its replies only, from the demultiplexer that alone reads the ring, and the
// batch's one send queue paced to the link's rate. Each servo's line comes
// as its transfer ends; a failing servo leaves the others running.

#include <memory>
#include <vector>

#include "ops/upgrade_run.h"
#include "upgrade/reply_demultiplexer.h"
#include "upgrade/send_pacer.h"
#include "upgrade/servo_link.h"

namespace vornix {

struct ServoPercent {
  int servo = 0;
  int percent = 0;
};

class ParallelUpgradeBatch : public TickedUpgradeBatch {
 public:
  // The list is cut at the entry 254, as one after the other; `link` gives the
  // rates the send queue is paced to.
  ParallelUpgradeBatch(FrameBus& bus, const sim::LinkConfig& link, std::vector<int> servos, UpgradeRequest request,
                       OpEvents& events);
  ~ParallelUpgradeBatch() override;

  // The clock of every servo's transfer; before Begin.
  void SetClock(OpClock clock) { clock_ = clock; }

  // Prepares every servo and starts the transfers of all that passed their
  // checks. NotStarted when the first servo's checks refused it; a later
  // servo's refusal gets its line at once.
  BatchState Begin() override;
  // The batch's progress (ended servos count as whole), each servo's progress
  // when it changed, and the line of each transfer that has ended.
  BatchState Tick() override;
  void Cancel() override;
  const std::vector<UpgradeOutcome>& Outcomes() const override { return outcomes_; }
  const UpgradePreparation& FirstPreparation() const override;
  // The servos whose transfers still run, in the list's order, with their progress as last ticked.
  std::vector<ServoPercent> RunningServos() const;

 private:
  struct Member {
    int servo = 0;
    std::unique_ptr<ServoLink> link;
    std::unique_ptr<UpgradeRun> run;
    bool ended = false;
    int shownProgress = -1;
  };

  void Report(const UpgradeOutcome& outcome);
  void Finish();

  FrameBus& bus_;
  UpgradeRequest request_;
  OpEvents& events_;
  OpClock clock_;
  SendPacer pacer_;
  ReplyDemultiplexer demultiplexer_;
  std::vector<Member> members_;
  std::vector<UpgradeOutcome> outcomes_;
  BatchState state_ = BatchState::NotStarted;
};

}  // namespace vornix
