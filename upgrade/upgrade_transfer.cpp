#include "upgrade/upgrade_transfer.h"

#include <system_error>

#include "upgrade/transfer_job.h"

namespace vornix {

bool UpgradeTransfer::Start(TransferProtocol protocol, int target, UpgradeImage image) {
  Stop();
  state_.Reset();
  auto body = [protocol, job = TransferJob{link_, state_, clock_, target, std::move(image)}]() mutable {
    if (protocol == TransferProtocol::RegisterFrames) {
      RunRegisterTransfer(job);
    } else {
      RunCommandTransfer(job);
    }
    // Every end path: the image goes before the window may see finished.
    job.image = UpgradeImage{};
    if (job.StopRequested()) job.state.success = false;
    job.state.finished = true;
  };
  try {
    thread_ = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void UpgradeTransfer::Stop() {
  if (!thread_.joinable()) return;
  state_.stop.Cancel();
  thread_.join();
}

void UpgradeTransfer::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vornix
