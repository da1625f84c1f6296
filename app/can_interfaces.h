#pragma once
// The CAN interfaces the kernel has, as the adapter settings dialog lists
// them: name, up or down, CAN FD capable, and the bit rates `ip` reports.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vornix {

struct CanInterface {
  QString name;
  bool up = false;
  bool fd = false;            // the interface takes CAN FD frames (MTU 72)
  uint32_t bitrate = 0;       // 0: not known (interface down or not configured)
  uint32_t dataBitrate = 0;

  // "can0  up  CAN FD  1000000 / 5000000 bit/s"
  QString Description() const;
};

// Every network interface of link type CAN under `netClassFolder`, sorted by name.
std::vector<CanInterface> SystemCanInterfaces(const QString& netClassFolder = QStringLiteral("/sys/class/net"));

// Adds the bit rates of `ip -details -json link show` output to the interfaces it names.
void AddBitrates(std::vector<CanInterface>& interfaces, const QByteArray& ipDetailsJson);
// Runs `ip -details -json link show` (when `ip` exists) for AddBitrates.
QByteArray IpLinkDetails();

// The serial devices under /dev with their stable /dev/serial/by-id names
// ("ttyUSB0  (usb-FTDI_USB-RS485_Cable_FT1234-if00-port0)"), sorted.
QStringList SerialDevicesWithIds(const QStringList& ports,
                                 const QString& byIdFolder = QStringLiteral("/dev/serial/by-id"));

}  // namespace vornix
