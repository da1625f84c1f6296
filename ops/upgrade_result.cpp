#include "ops/upgrade_result.h"

#include "ops/op_texts.h"

namespace vornix {

const char* UpgradeResultText(bool success, bool verificationRan, uint8_t progress, bool sendRefused) {
  if (sendRefused) return op_texts::kUpgradeSendRefused;
  if (success) return op_texts::kUpgradeSucceeded;
  if (!verificationRan) return op_texts::kNoAnswer;
  if (progress == kProgressVerified) return op_texts::kWrongHardware;
  return op_texts::kCrcMismatch;
}

}  // namespace vornix
