#pragma once
// Reading one register as a sequence: the unread frames are dropped and the
// read goes out at once; from then on the ring is the read's, and every
// millisecond a pass takes what arrived, until a pass found the servo's
// answer under the request's identifier or 100 ms have gone by since the start.

#include "ops/register_access.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

class RegisterReadSequence : public Sequence {
 public:
  RegisterReadSequence(ServoSession& session, OpEvents& events) : session_(session), events_(events) {}

  // Begins the session's sequence on the register's servo and sends the read;
  // false, sending nothing, while another sequence runs or when the read is
  // refused (its message or status said why; the result's identifier is -1).
  bool Start(const RegisterAddress& address, int64_t nowUs);
  void Tick(int64_t nowUs) override;
  // Nothing more is read: a read sets nothing going that would need a stop.
  // Ended by a link fault, the result says so and it is not cancelled.
  void Cancel() override;
  bool Running() const override { return running_; }
  int64_t NextTickUs() const override { return dueUs_; }

  const RegisterAddress& Address() const { return address_; }
  const RegisterReadResult& Result() const { return result_; }
  bool Cancelled() const { return cancelled_; }

 private:
  void Finish();

  ServoSession& session_;
  OpEvents& events_;
  RegisterAddress address_;
  bool running_ = false;
  bool cancelled_ = false;
  int64_t startUs_ = 0;
  int64_t dueUs_ = 0;
  RegisterReadResult result_;
};

// The blocking form, for the command line; `cancel` (Ctrl+C) cancels it.
RegisterReadResult ReadRegister(ServoSession& session, const RegisterAddress& address, OpEvents& events,
                                const CancelToken* cancel, bool* cancelled = nullptr);

}  // namespace vornix
