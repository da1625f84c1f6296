// LM_USB answered by a CAN channel, classic or FD frames alike.
#include <cstring>

#include "transport/adapter_libraries.h"
#include "transport/channel_slot.h"

namespace vornix {
namespace {

using namespace lmusb;

// Init_can results the connect handler knows.
constexpr int kAlreadyConnected = 1;
constexpr int kNoInterface = 2;
constexpr int kUnusable = 3;

class LmUsbOverChannel : public LmUsb, public ReceiveWaiter {
 public:
  LmUsbOverChannel(CanChannelProvider& channels, std::string name, std::string argument)
      : slot_(channels, std::move(name), std::move(argument)) {}

  int Init_can(int, int, int kbitPerSecond, int, int, uint32_t*, uint32_t*) override {
    if (slot_.IsOpen()) return kAlreadyConnected;
    if (!slot_.Make()) return kNoInterface;
    if (!slot_.Open({false, uint32_t(kbitPerSecond) * 1000, 0})) {
      slot_.Drop();
      return kUnusable;
    }
    return kConnected;
  }
  int Can_send(uint8_t* id, uint8_t* data, uint8_t format, uint8_t length) override {
    CanFrame frame;
    std::memcpy(frame.id.data(), id, 4);
    frame.format = format;
    frame.length = std::min<uint8_t>(length, kMaxFrameData);
    std::memcpy(frame.data.data(), data, frame.length);
    return slot_.Send(frame, frame.length > 8) ? kSent : 1;
  }
  int Can_receive(uint8_t* id, uint8_t* data, uint8_t* format, uint8_t* length) override {
    CanFrame frame;
    bool fd = false;
    if (!slot_.Receive(frame, fd)) return 0;
    std::memcpy(id, frame.id.data(), 4);
    std::memcpy(data, frame.data.data(), frame.length);
    *format = frame.format;
    *length = frame.length;
    return kFrame;
  }
  int Quit_can() override {
    if (!slot_.IsOpen()) return 1;
    slot_.Drop();
    return kReleased;
  }

  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
    return slot_.WaitForReceive(wake, timeout, cause);
  }

 private:
  ChannelSlot slot_;
};

}  // namespace

std::unique_ptr<LmUsb> MakeLmUsbOverChannel(CanChannelProvider& channels, std::string name, std::string argument) {
  return std::make_unique<LmUsbOverChannel>(channels, std::move(name), std::move(argument));
}

}  // namespace vornix
