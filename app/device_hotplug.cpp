/*
 * Turns udev events for USB and HID devices into path texts that carry vendor and product ids.
 * Start opens the monitor, adds its filters, enables receiving and only then hooks the descriptor
 * to a notifier. ReadEvents drains the monitor, lets DeviceIdentityMemory find the identity and
 * emits DeviceChanged for arrivals and removals.
 */
#include "app/device_hotplug.h"

#include <libudev.h>

#include <QFileInfo>
#include <QSocketNotifier>
#include <QStringList>

namespace vornix {

// Reads the first two fields as hex and ignores the rest: 403/6014/600 gives vendor 0x0403 and
// product 0x6014. Too few fields, text that is not hex or a value above 0xFFFF gives nothing.
std::optional<UsbIdentity> IdentityFromProduct(const QString& product) {
  const QStringList parts = product.split(QLatin1Char('/'));
  if (parts.size() < 2) return std::nullopt;
  bool okVendor = false, okProduct = false;
  const uint vendor = parts[0].toUInt(&okVendor, 16), model = parts[1].toUInt(&okProduct, 16);
  if (!okVendor || !okProduct || vendor > 0xFFFF || model > 0xFFFF) return std::nullopt;
  return UsbIdentity{uint16_t(vendor), uint16_t(model)};
}

std::optional<UsbIdentity> IdentityFromHidId(const QString& hidId) {
  const QStringList parts = hidId.split(QLatin1Char(':'));
  if (parts.size() != 3) return std::nullopt;
  // The first field is dropped; the eight-digit ids still parse to 16-bit values, so 00000403
  // passes as 0x403.
  return IdentityFromProduct(parts[1] + QLatin1Char('/') + parts[2]);
}

QString DevicePathText(const UsbIdentity& identity, const QString& systemPath) {
  // Pads to four digits, so 0x403 becomes 0403.
  auto hex4 = [](uint16_t value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); };
  return QStringLiteral("\\\\?\\USB#VID_") + hex4(identity.vendor) + QStringLiteral("&PID_") + hex4(identity.product) +
         QLatin1Char('#') + systemPath;
}

QString DeviceIdentityMemory::OnEvent(bool added, const QString& systemPath, const QString& product,
                                      const QString& hidId) {
  // HID_ID is consulted only when PRODUCT is empty; a PRODUCT that does not parse is not replaced
  // by it.
  std::optional<UsbIdentity> identity = !product.isEmpty() ? IdentityFromProduct(product) : IdentityFromHidId(hidId);
  if (added) {
    if (identity) known_.insert(systemPath, *identity);
  } else if (const auto it = known_.constFind(systemPath); it != known_.constEnd()) {
    // An identity carried by the removal itself wins over the remembered one; the entry is erased
    // either way, so a later device at the same path starts afresh.
    if (!identity) identity = *it;
    known_.erase(it);
  }
  return identity ? DevicePathText(*identity, systemPath) : QString();
}

DeviceHotplugMonitor::DeviceHotplugMonitor(QObject* parent) : QObject(parent) {}

DeviceHotplugMonitor::~DeviceHotplugMonitor() {
  // Either pointer is null when Start was not called or failed before setting it.
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

bool DeviceHotplugMonitor::Start() {
  udev_ = udev_new();
  if (!udev_) return false;
  // udevd announces devices after it has handled them; without it, listen to the kernel.
  const char* source = QFileInfo::exists(QStringLiteral("/run/udev/control")) ? "udev" : "kernel";
  monitor_ = udev_monitor_new_from_netlink(udev_, source);
  if (!monitor_) return false;
  udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device");
  udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hid", nullptr);
  if (udev_monitor_enable_receiving(monitor_) != 0) return false;
  notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DeviceHotplugMonitor::ReadEvents);
  return true;
}

void DeviceHotplugMonitor::ReadEvents() {
  // The monitor's socket does not block, so the loop ends with null once the queued events are
  // read. Each device is a reference to release, also when its action is ignored.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    const QString action = QString::fromUtf8(udev_device_get_action(device));
    const bool added = action == QStringLiteral("add"), removed = action == QStringLiteral("remove");
    if (added || removed) {
      auto property = [device](const char* key) {
        // A property the event lacks comes back as null, which fromUtf8 turns into the empty text
        // OnEvent tests for.
        return QString::fromUtf8(udev_device_get_property_value(device, key));
      };
      const QString path = identities_.OnEvent(added, QString::fromUtf8(udev_device_get_syspath(device)),
                                               property("PRODUCT"), property("HID_ID"));
      if (!path.isEmpty()) emit DeviceChanged(added ? kDeviceArrival : kDeviceRemoveComplete, path);
    }
    udev_device_unref(device);
  }
}

}  // namespace vornix
