#pragma once
// The result text of an ended transfer.

#include "upgrade/upgrade_state.h"

namespace vornix {

// "升级成功！" only when the servo accepted the image. A verification that ran
// tells a CRC failure (no matching answer, 99) from a hardware refusal (the
// image CRC came back with a refusal, 100); a transfer that timed out before
// its verification is "设备无响应！" whatever its progress. A transfer that
// ended at a frame the adapter refused says so, whatever came before.
const char* UpgradeResultText(bool success, bool verificationRan, uint8_t progress, bool sendRefused);

}  // namespace vornix
