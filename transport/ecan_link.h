#pragma once
// "GCAN-II-C": classic CAN through the ECanVci library (device 4, index 0, channel 0).

#include "transport/ecan_vci.h"
#include "transport/kind_link.h"

namespace vornix {

class ECanLink : public KindLink {
 public:
  ECanLink(ecan::ECanVci& library, const std::atomic<uint32_t>& connected, const LinkOptions& options)
      : KindLink(connected, options, WaiterOf(library)), library_(library) {}
  uint8_t Connect(const ConnectRequest& request) override;
  bool Close(bool wasConnected) override;
  int MaxDataLength() const override { return kClassicFrameData; }

 protected:
  int Transmit(const CanFrame& frame) override;
  int Receive(CanFrame& buffer) override;

 private:
  ecan::ECanVci& library_;
};

}  // namespace vornix
