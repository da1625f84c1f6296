#pragma once
// USB and HID device arrivals and removals from a libudev monitor, read through
// a QSocketNotifier: the "udev" source where udevd runs, else the kernel's own.
// Each event becomes a device path text in the Windows spelling, carrying
// "VID_vvvv" and "PID_pppp", so the converter's identity rule applies as written.

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace vornix {

inline constexpr unsigned kDeviceArrival = 0x8000;
inline constexpr unsigned kDeviceRemoveComplete = 0x8004;

struct UsbIdentity {
  uint16_t vendor = 0, product = 0;
};

// From the kernel's PRODUCT ("403/6014/600") or HID_ID ("0003:00000403:00006014").
std::optional<UsbIdentity> IdentityFromProduct(const QString& product);
std::optional<UsbIdentity> IdentityFromHidId(const QString& hidId);
// "\\?\USB#VID_0403&PID_6014#<system path>".
QString DevicePathText(const UsbIdentity& identity, const QString& systemPath);

// Remembers each device's identity when it is added, since a removal from the
// kernel may carry no more than the device's system path.
class DeviceIdentityMemory {
 public:
  // The path text of an event, or an empty text when the identity is unknown.
  QString OnEvent(bool added, const QString& systemPath, const QString& product, const QString& hidId);

 private:
  QHash<QString, UsbIdentity> known_;
};

class DeviceHotplugMonitor : public QObject {
  Q_OBJECT
 public:
  explicit DeviceHotplugMonitor(QObject* parent = nullptr);
  ~DeviceHotplugMonitor() override;
  // False when no monitor could be set up; then no event ever comes.
  bool Start();

 signals:
  void DeviceChanged(unsigned eventType, const QString& devicePath);

 private:
  void ReadEvents();

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  DeviceIdentityMemory identities_;
};

}  // namespace vornix
