#pragma once
// "蓝马": a USB CAN adapter driven through the LM_USB library.

#include "transport/kind_link.h"
#include "transport/lm_usb.h"

namespace vornix {

class LmUsbLink : public KindLink {
 public:
  LmUsbLink(lmusb::LmUsb& library, const std::atomic<uint32_t>& connected, const LinkOptions& options)
      : KindLink(connected, options, WaiterOf(library)), library_(library) {}
  uint8_t Connect(const ConnectRequest& request) override;
  bool Close(bool wasConnected) override;

 protected:
  int Transmit(const CanFrame& frame) override;
  int Receive(CanFrame& buffer) override;

 private:
  lmusb::LmUsb& library_;
};

}  // namespace vornix
