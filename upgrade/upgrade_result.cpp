#include "upgrade/upgrade_result.h"

namespace vornix {

QString UpgradeResultText(bool success, uint8_t progress) {
  if (success) return QStringLiteral("升级成功！");
  if (progress == kProgressVerifying) return QStringLiteral("CRC校验错！");
  if (progress == kProgressVerified) return QStringLiteral("固件硬件版本不正确！");
  return QStringLiteral("设备无响应！");
}

}  // namespace vornix
