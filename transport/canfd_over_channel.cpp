// ControlCANFD answered by a CAN FD channel: device 41, index 0 stands for the
// channel. The rates come through the property interface; the channel opens
// when it is started and accepts every identifier, as the filters set it to.
#include <cstdlib>
#include <cstring>

#include "transport/adapter_libraries.h"
#include "transport/can_fd_length.h"
#include "transport/channel_slot.h"

namespace vornix {
namespace {

using namespace canfd;

class RateProperties : public PropertyInterface {
 public:
  int SetValue(const char* path, const char* value) override {
    char* end = nullptr;
    const unsigned long rate = std::strtoul(value, &end, 10);
    if (end == value || *end != '\0' || rate == 0) return 0;
    if (std::strcmp(path, kNominalRateProperty) == 0)
      nominal = uint32_t(rate);
    else if (std::strcmp(path, kDataRateProperty) == 0)
      data = uint32_t(rate);
    else
      return 0;
    return 1;
  }
  uint32_t nominal = 1000000, data = 1000000;
};

class CanFdOverChannel : public ControlCanFd, public ReceiveWaiter {
 public:
  CanFdOverChannel(CanChannelProvider& channels, std::string name, std::string argument)
      : slot_(channels, std::move(name), std::move(argument)) {}

  DeviceHandle OpenDevice(uint32_t type, uint32_t index, uint32_t) override {
    if (type != kDeviceType || index != kDeviceIndex || slot_.Made()) return nullptr;
    return slot_.Make() ? this : nullptr;
  }
  uint32_t CloseDevice(DeviceHandle device) override {
    if (device != this || !slot_.Made()) return 0;
    slot_.Drop();
    return 1;
  }
  PropertyInterface* GetProperty(DeviceHandle device) override { return device == this ? &properties_ : nullptr; }
  uint32_t ReleaseProperty(PropertyInterface* property) override { return property == &properties_ ? 1 : 0; }
  ChannelHandle InitCan(DeviceHandle device, uint32_t channel, const ChannelRecord*) override {
    return device == this && channel == kChannel && slot_.Made() ? &slot_ : nullptr;
  }
  uint32_t ClearFilter(ChannelHandle channel) override { return Known(channel); }
  uint32_t SetFilterMode(ChannelHandle channel, uint32_t) override { return Known(channel); }
  uint32_t SetFilterStart(ChannelHandle channel, uint32_t) override { return Known(channel); }
  uint32_t SetFilterEnd(ChannelHandle channel, uint32_t) override { return Known(channel); }
  uint32_t AckFilter(ChannelHandle channel) override { return Known(channel); }
  uint32_t StartCan(ChannelHandle channel) override {
    if (!Known(channel)) return 0;
    return slot_.IsOpen() || slot_.Open({true, properties_.nominal, properties_.data}) ? 1 : 0;
  }
  uint32_t Transmit(ChannelHandle channel, ClassicTransmitRecord* records, uint32_t count) override {
    if (!Known(channel) || count != 1) return 0;
    return slot_.Send(ToFrame(records->id, std::min<uint8_t>(records->length, 8), records->data), false) ? 1 : 0;
  }
  uint32_t TransmitFd(ChannelHandle channel, FdTransmitRecord* records, uint32_t count) override {
    if (!Known(channel) || count != 1) return 0;
    const uint8_t length = CanFdCodeBytes(records->lengthCode);
    return slot_.Send(ToFrame(records->id, length, records->data), true) ? 1 : 0;
  }
  uint32_t Receive(ChannelHandle channel, ClassicReceiveRecord* records, uint32_t count, int32_t) override {
    CanFrame frame;
    bool fd = false;
    if (!Known(channel) || count < 1 || !slot_.Receive(frame, fd) || fd) return 0;  // FD frames are not classic
    *records = ClassicReceiveRecord{};
    records->id = IdOf(frame);
    records->length = std::min<uint8_t>(frame.length, 8);
    std::memcpy(records->data, frame.data.data(), records->length);
    return 1;
  }
  uint32_t ReceiveFd(ChannelHandle channel, FdReceiveRecord* records, uint32_t count, int32_t) override {
    CanFrame frame;
    bool fd = false;
    if (!Known(channel) || count < 1 || !slot_.Receive(frame, fd) || !fd) return 0;  // classic frames are not FD
    *records = FdReceiveRecord{};
    records->id = IdOf(frame);
    records->length = frame.length;
    std::memcpy(records->data, frame.data.data(), frame.length);
    return 1;
  }

  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
    return slot_.WaitForReceive(wake, timeout, cause);
  }

 private:
  uint32_t Known(ChannelHandle channel) const { return channel == &slot_ && slot_.Made() ? 1 : 0; }
  static uint32_t IdOf(const CanFrame& frame) {
    return frame.Identifier() | (frame.format == kExtendedFormat ? kExtendedBit : 0);
  }
  static CanFrame ToFrame(uint32_t id, uint8_t length, const uint8_t* data) {
    CanFrame frame;
    const uint32_t bare = id & ~kIdFlagBits;
    for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(bare >> (8 * i));
    frame.format = (id & kExtendedBit) ? kExtendedFormat : kStandardFormat;
    frame.length = length;
    std::memcpy(frame.data.data(), data, length);
    return frame;
  }

  ChannelSlot slot_;
  RateProperties properties_;
};

}  // namespace

std::unique_ptr<ControlCanFd> MakeCanFdOverChannel(CanChannelProvider& channels, std::string name,
                                                   std::string argument) {
  return std::make_unique<CanFdOverChannel>(channels, std::move(name), std::move(argument));
}

}  // namespace vornix
