#pragma once
// Giving a servo a new bus ID as a sequence: the request at once, 100 ms
// later the confirmation with the code of the last frame received, 100 ms
// later (when the servo answered under its new ID after the confirmation)
// an identity query under the new ID, and 100 ms after it the identity
// reply from the new ID that confirms the change.

#include "ops/id_change.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

class IdChangeSequence : public Sequence {
 public:
  IdChangeSequence(ServoSession& session, OpEvents& events) : session_(session), events_(events) {}

  // Refuses a new ID outside 1..254 or a servo outside 1..255 with a message
  // and sends nothing (the result says refused); false too while another
  // sequence runs.
  bool Start(int servo, int newId, int64_t nowUs);
  void Tick(int64_t nowUs) override;
  // Nothing more goes out; the change is not confirmed. Ended by a link
  // fault, the result says so and it is not counted as cancelled.
  void Cancel() override;
  bool Running() const override { return step_ != Step::Idle; }
  int64_t NextTickUs() const override { return dueUs_; }

  const IdChangeResult& Result() const { return result_; }
  bool Cancelled() const { return cancelled_; }

 private:
  enum class Step { Idle, Requesting, Confirming, Querying };

  void Finish();

  ServoSession& session_;
  OpEvents& events_;
  Step step_ = Step::Idle;
  int newId_ = 0;
  int64_t dueUs_ = 0;
  IdChangeResult result_;
  bool cancelled_ = false;
};

// The blocking form, for the command line; `cancel` (Ctrl+C) cancels it.
IdChangeResult ChangeServoId(ServoSession& session, int servo, int newId, OpEvents& events, const CancelToken* cancel);

}  // namespace vornix
