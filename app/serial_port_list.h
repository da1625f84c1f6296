#pragma once
// The serial ports the system knows: every /sys/class/tty entry with a device
// behind it (ttyS0, ttyUSB0, ttyACM0, ...), sorted. Works with or without udevd.

#include <QString>
#include <QStringList>

namespace vornix {

QStringList SystemSerialPorts(const QString& ttyClassFolder = QStringLiteral("/sys/class/tty"));

}  // namespace vornix
