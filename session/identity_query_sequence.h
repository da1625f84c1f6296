#pragma once
// The identity query that opens the one-key test, as a sequence:
// DeviceInfoQuery to the servo with the ring taken from the dispatcher, its
// segments joined as they come and handled as any identity reply is (the
// session's roster lists the servo and keeps its text, as it would a stray
// reply's), done as soon as the identity is complete,
// asked again every kIdentityAskAgainMs and given up after kIdentityGiveUpMs:
// a silent unit is told within two seconds, not after the whole test.

#include "ops/identity_query.h"
#include "rx/device_info_reply.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

class IdentityQuerySequence : public Sequence {
 public:
  explicit IdentityQuerySequence(ServoSession& session) : session_(session) {}

  // Sends the first query to `servo`.
  void Start(int servo, int64_t nowUs);
  void Tick(int64_t nowUs) override;
  // Nothing more goes out: a query sets nothing going.
  void Cancel() override;
  bool Running() const override { return running_; }
  int64_t NextTickUs() const override;

  // What the servo said, once the query has ended.
  const IdentityAnswer& Answer() const { return answer_; }

 private:
  void Ask(int64_t nowUs);
  void End();

  ServoSession& session_;
  bool running_ = false;
  int servo_ = 0;
  int64_t nextAskUs_ = 0, giveUpUs_ = 0, nextLookUs_ = 0;
  DeviceInfoAssembly assembly_;
  DeviceInfoFlags flags_;
  IdentityAnswer answer_;
};

}  // namespace vornix
