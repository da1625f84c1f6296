#pragma once
// The device scan as a sequence of the session: 400 ms for the bus to settle,
// then one identity query to each ID from 1 to 255, 1 ms apart, and the
// scan-end frame. The queries and their 1 ms busy waits run on a worker of
// the scan, which takes the identity replies from the ring after each wait;
// the ticks hand them to the identity decoder, which lists the servos in the
// session's roster. The ring is the scan's from its start to its end.

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ops/duplicate_ids.h"
#include "ops/op_context.h"
#include "rx/device_info_reply.h"
#include "session/sequence.h"
#include "session/servo_session.h"

namespace vornix {

struct ScanResult {
  std::vector<int> servos;               // in the order they were listed
  std::vector<int> duplicates;           // IDs two servos answered under (listed, but their text is neither's)
  std::optional<int64_t> sendTimeoutUs;  // the scan stopped at a send that took this long
  bool cancelled = false;
  bool Found() const { return !servos.empty(); }
};

class ScanSequence : public Sequence {
 public:
  ScanSequence(ServoSession& session, OpEvents& events) : session_(session), events_(events) {}
  ~ScanSequence() override;

  // Begins the session's sequence on every servo (ID 0) with an empty list;
  // false while another sequence runs.
  bool Start(int64_t nowUs);
  void Tick(int64_t nowUs) override;
  // No query goes out after it; the servos answered so far stay listed. The
  // scan-end frame closes the queries that went out (none during the settling).
  void Cancel() override;
  bool Running() const override { return step_ != Step::Idle; }
  int64_t NextTickUs() const override { return dueUs_; }

  const ScanResult& Result() const { return result_; }

 private:
  enum class Step { Idle, Settling, Querying };

  void Query();  // the worker
  void TakeReplies();
  void Finish(bool cancelled);

  ServoSession& session_;
  OpEvents& events_;
  Step step_ = Step::Idle;
  int64_t dueUs_ = 0;
  ScanResult result_;
  DeviceInfoAssembly assembly_;
  DeviceInfoFlags flags_;
  DuplicateIdWatch duplicates_;
  // Shared with the worker.
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> queried_{false};  // the worker has sent its last frame
  std::mutex repliesLock_;
  std::vector<FrameRecord> replies_;
  std::optional<int64_t> sendTimeoutUs_;
};

// The blocking form, for the command line; `cancel` (Ctrl+C) cancels it.
ScanResult ScanServos(ServoSession& session, OpEvents& events, const CancelToken* cancel);

}  // namespace vornix
