#pragma once
// Checking an upgrade's target and file and loading its image, with what the
// user is told at each refusal.

#include <optional>
#include <string>

#include "ops/op_context.h"
#include "upgrade/image_crc.h"
#include "upgrade/upgrade_image.h"
#include "upgrade/upgrade_transfer.h"

namespace vornix {

struct UpgradeRequest {
  std::string firmwarePath;
  TransferProtocol protocol = TransferProtocol::CommandFrames;
  uint32_t crcPolynomial = kImageCrcPolynomial;
};

struct UpgradePreparation {
  std::optional<UpgradeImage> image;
  std::string failure;          // why nothing starts, in one line, for a batch's report
  bool fileProblem = false;     // refused for the file: none chosen, unreadable, empty, too large
};

// The largest image the protocol can address.
uint64_t LargestImage(TransferProtocol protocol);

UpgradePreparation PrepareUpgradeImage(int target, const UpgradeRequest& request, OpEvents& events);

}  // namespace vornix
