#pragma once
// The transfer thread of one servo's upgrade and the state the window's
// monitor reads. One transfer at a time; a new one waits for the previous
// thread to be gone. Stop() ends a running transfer promptly (release of the
// adapter, window close): it then ends without success.

#include <memory>
#include <thread>

#include "transport/op_clock.h"
#include "upgrade/transfer_link.h"
#include "upgrade/upgrade_image.h"
#include "upgrade/upgrade_state.h"

namespace vornix {

enum class TransferProtocol { CommandFrames, RegisterFrames };

class UpgradeTransfer {
 public:
  // On the bus and its whole ring.
  explicit UpgradeTransfer(FrameBus& bus) : ownLink_(std::make_unique<BusTransferLink>(bus)), link_(*ownLink_) {}
  // On a link shared with other servos' transfers.
  explicit UpgradeTransfer(TransferLink& link) : link_(link) {}
  ~UpgradeTransfer() { Stop(); }
  UpgradeTransfer(const UpgradeTransfer&) = delete;
  UpgradeTransfer& operator=(const UpgradeTransfer&) = delete;

  // Starts the thread, which owns the image from now on; false when no thread
  // could be created (the image is freed then too).
  bool Start(TransferProtocol protocol, int target, UpgradeImage image);
  // Asks a running thread to end and waits for it.
  void Stop();
  // Waits for a thread that has set finished.
  void Join();
  bool Running() const { return thread_.joinable() && !state_.finished.load(); }

  const UpgradeState& State() const { return state_; }
  void SetClock(OpClock clock) { clock_ = clock; }

 private:
  std::unique_ptr<TransferLink> ownLink_;
  TransferLink& link_;
  UpgradeState state_;
  OpClock clock_;
  std::thread thread_;
};

}  // namespace vornix
