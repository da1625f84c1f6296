#pragma once
// "CAN-II": classic CAN through the ControlCAN library (device 4, index 0, channel 0).

#include "transport/control_can.h"
#include "transport/kind_link.h"

namespace vornix {

class ControlCanLink : public KindLink {
 public:
  ControlCanLink(controlcan::ControlCan& library, const std::atomic<uint32_t>& connected, const LinkOptions& options)
      : KindLink(connected, options, WaiterOf(library)), library_(library) {}
  uint8_t Connect(const ConnectRequest& request) override;
  bool Close(bool wasConnected) override;
  int MaxDataLength() const override { return kClassicFrameData; }

 protected:
  int Transmit(const CanFrame& frame) override;
  int Receive(CanFrame& buffer) override;

 private:
  controlcan::ControlCan& library_;
};

}  // namespace vornix
