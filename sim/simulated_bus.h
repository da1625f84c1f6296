#pragma once
// Several simulated servos on one bus. The tool's frames reach every servo;
// their answers and status streams come back in time order after the reply
// latency and, with the bit-time model, after their time on the wire. With
// that model every frame takes the wire in the order it is ready to go, the
// tool's at the moment it is sent, a servo's once its latency is over: the
// wire is never kept free for an answer that is not ready yet.
// The bus has no thread of its own: each Send and Receive first brings the
// servos up to the present moment, so streams keep their rate as long as
// somebody receives. The bus says when its next frame falls due, so a reader
// can sleep until then; a request that brings an answer sooner moves the
// reader's wake-up without waking it. Send, Receive and the wait may be
// called from different threads.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <random>
#include <vector>

#include "sim/bench_config.h"
#include "sim/bus_timing.h"
#include "sim/due_timer.h"
#include "sim/simulated_servo.h"
#include "sim/wire_schedule.h"
#include "transport/receive_wait.h"

namespace vornix::sim {

class SimulatedBus {
 public:
  using Clock = std::function<int64_t()>;  // microseconds, never going back

  static int64_t SteadyMicroseconds();

  explicit SimulatedBus(const BenchConfig& config, Clock clock = SteadyMicroseconds);

  void Open(const LinkConfig& link);
  void Close();
  // False when the bus is closed or the link cannot carry the frame (a CAN FD
  // frame on a classic link, more than 8 bytes in a classic frame).
  bool Send(const CanFrame& frame, bool fd);
  bool Receive(CanFrame& frame, bool& fd);

  // The bus clock: the wall clock, less what the bench held back for its own
  // late wake-ups when delivering on time (BenchConfig::onTimeDelivery).
  int64_t NowUs() const;
  // How much the bus clock has been held back so far.
  int64_t HeldBackUs() const;

  // Microseconds until the next frame for the tool falls due: 0 when one is
  // due now, INT64_MAX when none is coming until somebody sends.
  int64_t UntilNextFrameUs() const;
  // Sleeps until the next frame falls due (also one that a request sent
  // meanwhile brings), `wake` is raised or `timeout` passes. One reader at a time.
  WaitOutcome WaitForFrame(const WakeSignal& wake, std::chrono::microseconds timeout);
  // Whether a reader sleeps in WaitForFrame, and the timer it sleeps on:
  // readable only once a frame falls due later while one sleeps.
  bool ReaderWaiting() const;
  int WaitDescriptor() const { return due_.Descriptor(); }

  // Lets a caller look at the servos while nothing else touches them.
  void Inspect(const std::function<void(const std::vector<std::unique_ptr<SimulatedServo>>&)>& look) const;
  uint64_t FramesLost() const;  // dropped because the receive queue was full
  // The stretches of the wire the bench still keeps: those not over yet.
  size_t WireStretchesHeld() const;

  // The frames the bench took from the tool, with the bus time each arrived
  // at (microseconds of the bus clock), oldest first; the last kHistoryFrames.
  struct ReceivedFrame {
    int64_t atUs;
    CanFrame frame;
    bool fd;
  };
  static constexpr size_t kHistoryFrames = 1 << 18;
  std::vector<ReceivedFrame> History() const;
  void ClearHistory();

 private:
  struct Delivery {
    int64_t atUs;
    uint64_t order;
    CanFrame frame;
    bool fd;
    bool operator>(const Delivery& other) const { return atUs != other.atUs ? atUs > other.atUs : order > other.order; }
  };

  // The bus clock under mutex_; never going back, also across a hold.
  int64_t Now() const;
  // A reader that slept in WaitForFrame is back: what its wake-up came later
  // than the frame it slept for is the bench's own delay, not the tool's.
  void HoldBackForLateWakeUp();
  void AdvanceTo(int64_t nowUs);
  // The soonest the next frame for the tool can be there: a queued frame's
  // time, or a stream's next frame after its time on the wire; under mutex_.
  int64_t NextDueUs() const;
  // Sets the reader's wake-up to the next frame due: the timer for a frame
  // still to come, the signal for one due at once; under mutex_.
  void SetReaderWakeUp(int64_t nowUs);
  void Transmit(size_t servo, const TimedFrame& frame);
  void Schedule(const TimedFrame& frame, bool inTurn);
  // Gives the wire to the servos' frames ready by `nowUs`, oldest first; under mutex_.
  void PutReadyFramesOnWire(int64_t nowUs);
  int64_t WireTimeUs(const Delivery& frame) const { return FrameDurationUs(frame.frame, frame.fd, link_); }

  const BenchConfig config_;
  const Clock clock_;
  mutable std::mutex mutex_;
  bool open_ = false;
  LinkConfig link_;
  std::vector<std::unique_ptr<SimulatedServo>> servos_;
  std::vector<std::mt19937> faultDice_;  // one per servo
  std::priority_queue<Delivery, std::vector<Delivery>, std::greater<>> toTool_;
  // Servos' frames still waiting to be ready for the wire, by the time they are (bit-time model only).
  std::priority_queue<Delivery, std::vector<Delivery>, std::greater<>> notReady_;
  uint64_t order_ = 0;
  WireSchedule wire_;
  uint64_t lost_ = 0;
  std::vector<TimedFrame> scratch_;
  std::deque<ReceivedFrame> history_;
  bool readerWaiting_ = false;          // only then does a Send look at the wake-up
  int64_t readerWakeUpUs_ = INT64_MAX;  // when the reader wakes, in bus time
  int64_t heldBackUs_ = 0;
  mutable int64_t lastNowUs_ = INT64_MIN;
  DueTimer due_;
  WakeSignal dueNow_;  // raised for a frame due at once: no timer in between
};

}  // namespace vornix::sim
