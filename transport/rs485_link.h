#pragma once
// "485": frames over an RS-485 serial converter, framed as SerialFrames or,
// with the pass-through option, as the raw data bytes.

#include "transport/kind_link.h"
#include "transport/serial_frame.h"
#include "transport/serial_port.h"
#include "transport/serial_port_wait.h"

namespace vornix {

inline constexpr size_t kSerialReadBuffer = 200;

class Rs485Link : public KindLink {
 public:
  using KindLink::KindLink;
  uint8_t Connect(const ConnectRequest& request) override;
  bool Close(bool wasConnected) override;
  // A SerialFrame carries two identifier bytes and no format flag.
  bool CarriesExtendedIds() const override { return false; }
  uint32_t LargestStandardId() const override { return 0xFFFF; }
  bool RawMode() const override { return Options().passThrough; }
  size_t ReadRaw(uint8_t* out, size_t capacity) override { return port_.Read(out, capacity); }
  // Waits on the port; a hang-up or a read that found the converter gone is a lost link.
  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override;

  // Frames waiting to be delivered; kept, like the decoder, across connections.
  const SerialFrameQueue& Queue() const { return queue_; }

 protected:
  int Transmit(const CanFrame& frame) override;
  int Receive(CanFrame& buffer) override;

 private:
  SerialPort port_;
  SerialPortWait wait_;  // watches port_ while it is open
  SerialFrameQueue queue_;
  SerialFrameDecoder decoder_{queue_};
  // The last read took less than the buffer holds, so the port had nothing
  // more then: the next read waits for the port to be waited on
  // (WaitForReceive), instead of a read that finds nothing on every frame.
  // So every wait follows a read that left the port empty, which wait_ needs.
  bool portDrained_ = false;
};

}  // namespace vornix
