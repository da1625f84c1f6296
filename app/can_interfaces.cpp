/*
 * Collects what is known about the system's CAN interfaces and serial ports. SystemCanInterfaces
 * reads names, state and frame size from sysfs; AddBitrates then fills in the rates from the JSON
 * that IpLinkDetails gets by running ip, matching entries by interface name. SerialDevicesWithIds
 * works on its own, joining port names with their stable links.
 */
#include "app/can_interfaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vornix {
namespace {

constexpr int kLinkTypeCan = 280;  // ARPHRD_CAN
constexpr int kCanFdMtu = 72;      // sizeof(struct canfd_frame)
constexpr unsigned kInterfaceUp = 0x1;

// Returns an empty text when the file cannot be opened; the number conversions then give 0, which
// is neither the CAN link type nor a set flag.
QString ReadLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readLine()).trimmed();
}

}  // namespace

QString CanInterface::Description() const {
  QString text = name + (up ? QStringLiteral("  up") : QStringLiteral("  down")) +
                 (fd ? QStringLiteral("  CAN FD") : QStringLiteral("  CAN"));
  // Without a nominal rate the whole rate part is left out, the data rate too, as in "can0  down
  // CAN".
  if (bitrate != 0) {
    text += QStringLiteral("  %1").arg(bitrate);
    if (dataBitrate != 0) text += QStringLiteral(" / %1").arg(dataBitrate);
    text += QStringLiteral(" bit/s");
  }
  return text;
}

std::vector<CanInterface> SystemCanInterfaces(const QString& netClassFolder) {
  std::vector<CanInterface> interfaces;
  const QDir folder(netClassFolder);
  for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
    const QString base = folder.filePath(name) + QLatin1Char('/');
    if (ReadLine(base + QStringLiteral("type")).toInt() != kLinkTypeCan) continue;
    CanInterface can;
    can.name = name;
    // The flags are hex text: 0x1003 & 0x1 gives 1, up, while 0x1002 gives 0, down.
    can.up = ReadLine(base + QStringLiteral("flags")).toUInt(nullptr, 16) & kInterfaceUp;
    // A classic CAN interface has an MTU of 16 and so reads as not FD.
    can.fd = ReadLine(base + QStringLiteral("mtu")).toInt() == kCanFdMtu;
    interfaces.push_back(can);
  }
  return interfaces;
}

void AddBitrates(std::vector<CanInterface>& interfaces, const QByteArray& ipDetailsJson) {
  // With exceptions turned off, malformed or empty input parses to a discarded value, which is no
  // array, so the interfaces stay unchanged.
  const nlohmann::json links = nlohmann::json::parse(ipDetailsJson.toStdString(), nullptr, false);
  if (!links.is_array()) return;
  for (const auto& link : links) {
    if (!link.is_object() || !link.contains("ifname")) continue;
    const QString name = QString::fromStdString(link.value("ifname", std::string()));
    auto it = std::find_if(interfaces.begin(), interfaces.end(), [&](const CanInterface& c) { return c.name == name; });
    if (it == interfaces.end()) continue;
    // Each missing level falls back to an empty object, so a link without bit timing ends at rate
    // 0, the value for unknown.
    const nlohmann::json data = link.value("linkinfo", nlohmann::json::object()).value("info_data", nlohmann::json::object());
    it->bitrate = data.value("bittiming", nlohmann::json::object()).value("bitrate", 0u);
    it->dataBitrate = data.value("data_bittiming", nlohmann::json::object()).value("bitrate", 0u);
  }
}

QByteArray IpLinkDetails() {
  const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
  if (ip.isEmpty()) return {};
  QProcess process;
  process.start(ip, {QStringLiteral("-details"), QStringLiteral("-json"), QStringLiteral("link"), QStringLiteral("show")});
  // Blocks the calling thread for at most 2000 ms; on a timeout or a failed start the result is
  // empty and the rates stay unknown.
  if (!process.waitForFinished(2000)) return {};
  return process.readAllStandardOutput();
}

QStringList SerialDevicesWithIds(const QStringList& ports, const QString& byIdFolder) {
  QStringList devices;
  const QDir byId(byIdFolder);
  // The links point at character devices, which QDir lists only with the System flag.
  const QFileInfoList links = byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& port : ports) {
    QString line = port;
    // Compares the last part of the link's target, so a port must be a bare name such as ttyUSB0,
    // not /dev/ttyUSB0. A port with two links gets both names.
    for (const QFileInfo& link : links)
      if (QFileInfo(link.symLinkTarget()).fileName() == port) line += QStringLiteral("  (%1)").arg(link.fileName());
    devices << line;
  }
  devices.sort();
  return devices;
}

}  // namespace vornix
