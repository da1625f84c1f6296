#pragma once
// What the window reports for an ended transfer.

#include <QString>

#include "upgrade/upgrade_state.h"

namespace vornix {

// "升级成功！" only when the servo accepted the image; otherwise the progress
// the thread ended with tells a CRC failure (99), a hardware refusal (100) or
// no answer at all.
QString UpgradeResultText(bool success, uint8_t progress);

}  // namespace vornix
