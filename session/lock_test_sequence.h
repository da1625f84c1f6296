#pragma once
// One lock test as a sequence: the lock at +178 or -178 degrees at once, the
// angle query 2000 ms later with the ring taken from the dispatcher, and the
// first angle reply of that servo 20 ms after the query.

#include "ops/lock_test.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

class LockTestSequence : public Sequence {
 public:
  explicit LockTestSequence(ServoSession& session) : session_(session) {}

  // Sends the lock to `servo`.
  void Start(int servo, LockTarget target, int64_t nowUs);
  void Tick(int64_t nowUs) override;
  // Nothing more goes out: the lock holds a position, it sets nothing
  // turning. Ended by a link fault, the lock fails rather than cancels.
  void Cancel() override;
  bool Running() const override { return step_ != Step::Idle; }
  int64_t NextTickUs() const override { return dueUs_; }

  LockTarget Target() const { return target_; }
  // The angle read and its verdict, once the test has ended.
  const LockReading& Reading() const { return reading_; }
  // Cancelled by the user: nothing judged.
  bool Cancelled() const { return cancelled_; }

 private:
  enum class Step { Idle, Settling, Answering };

  ServoSession& session_;
  Step step_ = Step::Idle;
  int servo_ = 0;
  LockTarget target_ = LockTarget::Plus178;
  int64_t dueUs_ = 0;
  LockReading reading_;
  bool cancelled_ = false;
};

}  // namespace vornix
