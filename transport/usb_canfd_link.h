#pragma once
// "USB-CANFD": classic CAN or CAN FD on channel 0 of a ControlCANFD device.

#include "transport/control_can_fd.h"
#include "transport/kind_link.h"

namespace vornix {

// The data bit rate text for a baud value: "5000000", "4000000", "2000000", else "1000000".
const char* UsbCanFdDataRate(int baud);

class UsbCanFdLink : public KindLink {
 public:
  UsbCanFdLink(canfd::ControlCanFd& library, const std::atomic<uint32_t>& connected, const LinkOptions& options)
      : KindLink(connected, options, WaiterOf(library)), library_(library) {}
  uint8_t Connect(const ConnectRequest& request) override;
  bool Close(bool wasConnected) override;
  // A classic message holds 8 data bytes.
  int MaxDataLength() const override { return Options().canFd ? kMaxFrameData : kClassicFrameData; }

 protected:
  int Transmit(const CanFrame& frame) override;
  int Receive(CanFrame& buffer) override;

 private:
  bool SetUpChannel();

  canfd::ControlCanFd& library_;
  // Kept while connected; the receive thread uses the channel handle.
  canfd::DeviceHandle device_ = nullptr;
  canfd::PropertyInterface* property_ = nullptr;
  canfd::ChannelHandle channel_ = nullptr;
};

}  // namespace vornix
