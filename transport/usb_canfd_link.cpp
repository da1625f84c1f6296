/*
 * Drives one channel of a USB CAN FD adapter through the vendor library. Connect opens the device,
 * sets the bit rates through its property interface, then SetUpChannel initialises, filters and
 * starts the channel. Transmit and Receive use the resulting `channel_` and pick the classic or
 * the FD record by the same option, so both directions agree. Close gives the handles back and
 * clears them.
 */
#include "transport/usb_canfd_link.h"

#include <algorithm>
#include <cstring>

#include "transport/can_fd_length.h"

namespace vornix {

using namespace canfd;

const char* UsbCanFdDataRate(int baud) {
  switch (baud) {
    case 5000000:
      return "5000000";
    case 4000000:
      return "4000000";
    case 2000000:
      return "2000000";
    default:
      return "1000000";
  }
}

uint8_t UsbCanFdLink::Connect(const ConnectRequest& request) {
  DeviceHandle device = library_.OpenDevice(kDeviceType, kDeviceIndex, 0);
  PropertyInterface* property = library_.GetProperty(device);
  if (property == nullptr) {
    // A device opened by this attempt is closed again; a standing connection keeps its own.
    if (device != nullptr && !request.alreadyConnected) library_.CloseDevice(device);
    return Failed(kConnectRefused, device == nullptr ? "设备打开失败（OpenDevice）：请检查适配器是否插好"
                                                     : "无法取得设备的属性接口（GetProperty）");
  }
  device_ = device;
  property_ = property;
  uint8_t code = device_ != nullptr ? uint8_t(kConnectOk) : Failed(kConnectUnusable, "设备句柄为空（OpenDevice）");
  bool released = false;
  // The nominal rate is fixed; only the data rate follows the request. Should the nominal rate be
  // refused, the data rate is not tried.
  if (property_->SetValue(kNominalRateProperty, "1000000") != 1 ||
      property_->SetValue(kDataRateProperty, UsbCanFdDataRate(request.baud)) != 1) {
    library_.ReleaseProperty(property_);
    released = true;
    code = Failed(kConnectFailed, "波特率设置失败（SetValue）");
  }
  // This runs even after a refused rate, so `released` keeps the property from being released
  // twice when both steps fail.
  if (!SetUpChannel()) {
    if (!released) library_.ReleaseProperty(property_);
    code = Failed(kConnectFailed, "通道初始化或启动失败（InitCAN / StartCAN）");
  }
  // Any failure closes the device again, except on a connection that already stood before this
  // request.
  if (code != kConnectOk && device_ != nullptr && !request.alreadyConnected) library_.CloseDevice(device_);
  return code;
}

bool UsbCanFdLink::SetUpChannel() {
  channel_ = library_.InitCan(device_, kChannel, &kChannelRecord);
  if (channel_ == nullptr) return false;
  // Every standard and every extended identifier is accepted.
  if (library_.ClearFilter(channel_) != 1) return false;
  // Format 0 covers the 11-bit identifiers and format 1 the 29-bit ones. Each range is set in the
  // order mode, start, end, acknowledge, and the first refusal ends the set-up before the channel
  // is started.
  const struct { uint32_t format, last; } ranges[] = {{0, 0x7FF}, {1, 0x1FFFFFFF}};
  for (const auto& range : ranges) {
    if (library_.SetFilterMode(channel_, range.format) != 1 || library_.SetFilterStart(channel_, 0) != 1 ||
        library_.SetFilterEnd(channel_, range.last) != 1 || library_.AckFilter(channel_) != 1)
      return false;
  }
  return library_.StartCan(channel_) != 0;
}

bool UsbCanFdLink::Close(bool wasConnected) {
  // Held until the return, so the handles are released and cleared while senders are kept out.
  auto noSenders = LockOutSenders();
  if (wasConnected) {
    // The property belongs to the open device, so it goes back before the device is closed.
    library_.ReleaseProperty(property_);
    library_.CloseDevice(device_);
    device_ = nullptr;
    property_ = nullptr;
    channel_ = nullptr;
  }
  return true;
}

namespace {
uint32_t IdWithFormat(const CanFrame& frame) {
  return frame.Identifier() | (frame.format == kExtendedFormat ? kExtendedBit : 0);
}

// Copies `length` bytes unchecked: the caller limits it to what both the record and the buffer
// hold.
void Deliver(uint32_t id, uint8_t length, const uint8_t* data, CanFrame& buffer) {
  // The mask keeps bits 24 to 28 of the top byte, so flag bits above the 29-bit identifier do not
  // end up in it: 0x92345678 gives 78 56 34 12. The format is read from the unmasked `id` below.
  buffer.id = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t((id >> 24) & 0x1F)};
  buffer.length = length;
  std::memcpy(buffer.data.data(), data, length);
  buffer.format = (id & kExtendedBit) ? kExtendedFormat : kStandardFormat;
}
}  // namespace

int UsbCanFdLink::Transmit(const CanFrame& frame) {
  if (Options().canFd) {
    FdTransmitRecord record{};
    record.id = IdWithFormat(frame);
    // Sending takes a length code, while the receive record's length is read as a byte count; the
    // two are not interchangeable.
    record.lengthCode = CanFdLengthCode(frame.length);
    record.flags = 1;
    std::memcpy(record.data, frame.data.data(), std::min<int>(frame.length, kMaxFrameData));
    record.transmitType = 0;
    // The library's count of accepted records is turned round: 0 means sent, 1 means not sent.
    return library_.TransmitFd(channel_, &record, 1) == 1 ? 0 : 1;
  }
  ClassicTransmitRecord record{};
  record.id = IdWithFormat(frame);
  record.length = std::min<uint8_t>(frame.length, kClassicFrameData);  // never more: AdapterTransmit refuses it
  std::memcpy(record.data, frame.data.data(), record.length);
  record.transmitType = 0;
  return library_.Transmit(channel_, &record, 1) == 1 ? 0 : 1;
}

int UsbCanFdLink::Receive(CanFrame& buffer) {
  // The length byte is taken as a byte count, never more than the record's data holds.
  if (Options().canFd) {
    FdReceiveRecord record{};
    // With no message waiting, the buffer stays as it was.
    if (library_.ReceiveFd(channel_, &record, 1, 0) == 0) return 0;
    Deliver(record.id, std::min<uint8_t>(record.length, kMaxFrameData), record.data, buffer);
    return 1;
  }
  ClassicReceiveRecord record{};
  if (library_.Receive(channel_, &record, 1, 0) == 0) return 0;
  Deliver(record.id, std::min<uint8_t>(record.length, kClassicFrameData), record.data, buffer);
  return 1;
}

}  // namespace vornix
