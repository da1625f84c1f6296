#include "app/serial_port_list.h"

#include <QDir>
#include <QFileInfo>

namespace vornix {

QStringList SystemSerialPorts(const QString& ttyClassFolder) {
  QStringList ports;
  const QDir folder(ttyClassFolder);
  for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
    // Virtual terminals and pseudo-terminals have no device behind them.
    if (QFileInfo::exists(folder.filePath(name + QStringLiteral("/device")))) ports << name;
  }
  ports.sort();
  return ports;
}

}  // namespace vornix
