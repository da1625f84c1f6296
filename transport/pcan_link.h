#pragma once
// "PCAN": classic CAN or CAN FD on channel 0x51 of the PCAN-Basic library.

#include <string>

#include "transport/kind_link.h"
#include "transport/pcan_basic.h"

namespace vornix {

// The CAN FD bit-timing text for a baud value: a 1 Mbit/s nominal rate and a
// data rate of 5, 4, 2 or (any other value) 1 Mbit/s.
const char* PcanFdBitTiming(int baud);

class PcanLink : public KindLink {
 public:
  PcanLink(pcan::PcanBasic& library, const std::atomic<uint32_t>& connected, const LinkOptions& options)
      : KindLink(connected, options, WaiterOf(library)), library_(library) {}
  uint8_t Connect(const ConnectRequest& request) override;
  bool Close(bool wasConnected) override;
  // A classic message holds 8 data bytes.
  int MaxDataLength() const override { return Options().canFd ? kMaxFrameData : kClassicFrameData; }

 protected:
  int Transmit(const CanFrame& frame) override;
  int Receive(CanFrame& buffer) override;

 private:
  pcan::PcanBasic& library_;
};

}  // namespace vornix
