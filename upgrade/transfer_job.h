#pragma once
// Everything one transfer thread works with: the link it sends on and reads
// its replies from, the state it shares with the window, its clock, the
// target servo and the image, which the thread owns and frees when it ends.

#include <chrono>

#include "transport/op_clock.h"
#include "upgrade/transfer_link.h"
#include "upgrade/upgrade_image.h"
#include "upgrade/upgrade_state.h"

namespace vornix {

struct TransferJob {
  TransferLink& link;
  UpgradeState& state;
  OpClock clock;
  int target = 0;
  UpgradeImage image;

  // A refused frame ends the transfer as a stop does: a servo that missed a
  // data frame only times out, and one that missed the verification never
  // says the image is good.
  bool StopRequested() const { return state.stop.Cancelled() || state.sendRefused.load(); }
  // Sends one frame; false, with sendRefused set, when it did not go out.
  bool Send(const CanFrame& frame) {
    if (link.Send(frame).Sent()) return true;
    state.sendRefused = true;
    state.success = false;  // a verified image whose closing steps did not go out is not in use
    return false;
  }
  // Waits (real time, not this clock's) for an unread answer, the one
  // `wanted` accepts when given, at most one slice, so that the caller looks
  // at its stop flag and limits between slices. The answer itself wakes it.
  bool WaitForAnswer(const FrameWanted& wanted = {}) const {
    return link.WaitForUnread(std::chrono::milliseconds(1), wanted);
  }
  int64_t SecondsToUs(int seconds) const { return int64_t(seconds) * 1'000'000; }
};

// The two transfer procedures. Each writes progress and success into the
// state; freeing the image and setting finished is left to the caller, so
// that every end path does both.
void RunCommandTransfer(TransferJob& job);
void RunRegisterTransfer(TransferJob& job);

}  // namespace vornix
