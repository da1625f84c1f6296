#pragma once
// Drives a session sequence from the window's event loop: a precise
// single-shot timer fires when its next step falls due, the step runs, and
// the timer is armed again, until the sequence ends. No step waits; the
// window's thread is free between them.

#include <QTimer>
#include <functional>

#include "session/sequence.h"
#include "transport/op_clock.h"

namespace vornix {

class SequenceTicker {
 public:
  explicit SequenceTicker(const OpClock& clock);

  // Ticks `sequence` until it ends, then runs `ended` once. With `session`,
  // the sequence is the session's: a frame refused or the link lost ends it.
  void Run(Sequence& sequence, std::function<void()> ended, ServoSession* session = nullptr);
  // After something outside the timer moved the sequence on (a status frame,
  // a cancel): ticks now when a step fell due, or ends, or arms again.
  void Poke();
  bool Active() const { return sequence_ != nullptr; }

 private:
  void TickNow();
  void Arm();

  const OpClock& clock_;
  QTimer timer_;
  Sequence* sequence_ = nullptr;
  ServoSession* session_ = nullptr;
  std::function<void()> ended_;
};

}  // namespace vornix
