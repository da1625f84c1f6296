#pragma once
// Restoring or saving a servo's factory settings as a sequence: the prepare
// frame, 300 ms later the code query, 300 ms later the save or restore with
// the code read (or the last one any servo handed out), 500 ms later the
// servo's confirmation; after a success a 2000 ms pause before the caller's
// scan. The ring is the exchange's from the first frame to the confirmation.

#include "ops/factory.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

class FactoryExchangeSequence : public Sequence {
 public:
  // `code` lives as long as the front end: overwritten by every code reply.
  FactoryExchangeSequence(ServoSession& session, FactoryCode& code, OpEvents& events)
      : session_(session), code_(code), events_(events) {}

  // Begins the session's sequence on `servo`; false, sending nothing, while
  // another one runs or for servo 0 (every servo) or one beyond 255, which
  // is refused with a message.
  bool Start(FactoryOperation operation, int servo, int64_t nowUs);
  void Tick(int64_t nowUs) override;
  // Before the confirmation: nothing more goes out, and the outcome is the
  // operation's failure text. During the pause: the scan is not due. Ended
  // by a link fault (the session's EndOnLinkFault), the result says so
  // instead of cancelled.
  void Cancel() override;
  bool Running() const override { return step_ != Step::Idle; }
  int64_t NextTickUs() const override { return dueUs_; }

  const FactoryResult& Result() const { return result_; }

 private:
  enum class Step { Idle, Preparing, AskingCode, Exchanging, Pausing };

  bool Save() const { return operation_ == FactoryOperation::Save; }
  void Finish();

  ServoSession& session_;
  FactoryCode& code_;
  OpEvents& events_;
  FactoryOperation operation_ = FactoryOperation::Restore;
  Step step_ = Step::Idle;
  int64_t dueUs_ = 0;
  FactoryResult result_;
};

// The blocking form, for the command line; `cancel` (Ctrl+C) cancels it.
FactoryResult RunFactoryExchange(ServoSession& session, FactoryOperation operation, int servo, FactoryCode& code,
                                 OpEvents& events, const CancelToken* cancel);

}  // namespace vornix
