// ControlCAN and ECanVci answered by a CAN channel: device 4, index 0, channel 0
// stands for the channel. The device is made when opened, the channel opened
// by the initialisation record and closed with the device.
#include <cstring>

#include "transport/adapter_libraries.h"
#include "transport/channel_slot.h"

namespace vornix {
namespace {

using controlcan::VCI_CAN_OBJ;
using controlcan::VCI_INIT_CONFIG;

// The bit rate of SJA1000 timing registers on the adapters' 16 MHz clock.
uint32_t SjaBitrate(uint8_t timing0, uint8_t timing1) {
  // Both registers store their values less one. Timing0 = 0x00 and Timing1 = 0x1C give prescaler 1
  // and 1 + 13 + 2 = 16 quanta, so 16000000 / (2 * 1 * 16) = 500000 bit/s. The masks leave out the
  // upper two bits of Timing0 and the top bit of Timing1, which do not affect the rate. The
  // divisor cannot be zero: the prescaler is at least 1 and the quanta at least 3.
  const uint32_t prescaler = (timing0 & 0x3F) + 1;
  const uint32_t quanta = 1 + ((timing1 & 0x0F) + 1) + (((timing1 >> 4) & 0x07) + 1);
  return 16000000 / (2 * prescaler * quanta);
}

// The logic shared by both libraries' adapters, with `slot_` holding all the state. The calls must
// come in order: OpenDevice makes the channel, InitCAN opens it, then frames can pass, and
// CloseDevice drops it so that OpenDevice works again. The device calls answer 1 for success and 0
// for refusal, while Transmit and Receive answer a frame count or kError.
class VciOverChannel {
 public:
  VciOverChannel(CanChannelProvider& channels, std::string name, std::string argument)
      : slot_(channels, std::move(name), std::move(argument)) {}

  uint32_t OpenDevice(uint32_t type, uint32_t index) {
    if (!Addressed(type, index) || slot_.Made()) return 0;  // a second open is refused
    return slot_.Make() ? 1 : 0;
  }
  // Closing a device that is not open answers 0 and changes nothing.
  uint32_t CloseDevice(uint32_t type, uint32_t index) {
    if (!Addressed(type, index) || !slot_.Made()) return 0;
    slot_.Drop();
    return 1;
  }
  // Refused before OpenDevice, and also while the channel is open: to change the bit rate, the
  // device must be closed and opened again. `config` is read without a null check, but only after
  // these tests have passed.
  uint32_t InitCAN(uint32_t type, uint32_t index, uint32_t channel, const VCI_INIT_CONFIG* config) {
    if (!Addressed(type, index, channel) || !slot_.Made() || slot_.IsOpen()) return 0;
    return slot_.Open({false, SjaBitrate(config->Timing0, config->Timing1), 0}) ? 1 : 0;
  }
  // The one answer to reset, clear and start. InitCAN has already opened the channel, so nothing
  // is left to do and the call only reports whether it is open; frames already waiting stay there.
  uint32_t Started(uint32_t type, uint32_t index, uint32_t channel) {
    return Addressed(type, index, channel) && slot_.IsOpen() ? 1 : 0;
  }
  // Takes exactly one record per call. A wrong address, another count and a failed send all give
  // kError, so a caller cannot tell them apart.
  int32_t Transmit(uint32_t type, uint32_t index, uint32_t channel, const VCI_CAN_OBJ* record, uint32_t count) {
    if (!Addressed(type, index, channel) || count != 1) return controlcan::kError;
    CanFrame frame;
    // The identifier is split lowest byte first, the order in which CanFrame keeps it; Receive
    // puts it together again with Identifier().
    for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(record->ID >> (8 * i));
    frame.format = record->ExternFlag ? kExtendedFormat : kStandardFormat;
    // A DataLen above 8 is cut to 8, which keeps the copy below inside the record's data.
    frame.length = std::min<uint8_t>(record->DataLen, 8);
    std::memcpy(frame.data.data(), record->Data, frame.length);
    return slot_.Send(frame, false) ? 1 : controlcan::kError;
  }
  // Gives at most one frame, however large `count` is, so a caller empties the channel by calling
  // until it gets 0. An empty channel is 0, while a wrong address, a zero count or a channel that
  // is not open is kError.
  int32_t Receive(uint32_t type, uint32_t index, uint32_t channel, VCI_CAN_OBJ* record, uint32_t count) {
    if (!Addressed(type, index, channel) || count < 1 || !slot_.IsOpen()) return controlcan::kError;
    CanFrame frame;
    bool fd = false;
    // An FD frame has been taken off the channel by now and is dropped. In both cases `record` is
    // left untouched.
    if (!slot_.Receive(frame, fd) || fd) return 0;  // a classic adapter never sees FD frames
    *record = VCI_CAN_OBJ{};
    record->ID = frame.Identifier();
    // The format value is stored as it is; in the other direction Transmit takes any non-zero flag
    // as extended.
    record->ExternFlag = frame.format;
    record->DataLen = std::min<uint8_t>(frame.length, 8);
    std::memcpy(record->Data, frame.data.data(), record->DataLen);
    return 1;
  }

  // No address is checked, since the slot holds the only channel there is.
  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) {
    return slot_.WaitForReceive(wake, timeout, cause);
  }

 private:
  // Calls about the whole device leave `channel` out, and the default then matches the one channel
  // there is.
  static bool Addressed(uint32_t type, uint32_t index, uint32_t channel = 0) {
    return type == controlcan::kDeviceType && index == controlcan::kDeviceIndex && channel == controlcan::kChannel;
  }
  ChannelSlot slot_;
};

// Presents the shared logic under ControlCAN's function names. It is also a ReceiveWaiter, so a
// receiver can sleep on the channel itself instead of asking VCI_Receive again and again.
class ControlCanOverChannel : public controlcan::ControlCan, public ReceiveWaiter {
 public:
  ControlCanOverChannel(CanChannelProvider& channels, std::string name, std::string argument)
      : vci_(channels, std::move(name), std::move(argument)) {}
  // The third argument has no meaning for a channel and is dropped.
  uint32_t VCI_OpenDevice(uint32_t type, uint32_t index, uint32_t) override { return vci_.OpenDevice(type, index); }
  uint32_t VCI_CloseDevice(uint32_t type, uint32_t index) override { return vci_.CloseDevice(type, index); }
  uint32_t VCI_InitCAN(uint32_t type, uint32_t index, uint32_t channel, VCI_INIT_CONFIG* config) override {
    return vci_.InitCAN(type, index, channel, config);
  }
  uint32_t VCI_ResetCAN(uint32_t t, uint32_t i, uint32_t c) override { return vci_.Started(t, i, c); }
  uint32_t VCI_ClearBuffer(uint32_t t, uint32_t i, uint32_t c) override { return vci_.Started(t, i, c); }
  uint32_t VCI_StartCAN(uint32_t t, uint32_t i, uint32_t c) override { return vci_.Started(t, i, c); }
  int32_t VCI_Transmit(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t count) override {
    return vci_.Transmit(t, i, c, frames, count);
  }
  // The last argument is ignored; waiting for a frame is the work of WaitForReceive.
  int32_t VCI_Receive(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t count, int32_t) override {
    return vci_.Receive(t, i, c, frames, count);
  }

  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
    return vci_.WaitForReceive(wake, timeout, cause);
  }

 private:
  VciOverChannel vci_;
};

// The same forwarding under ECanVci's names. Each adapter object has its own VciOverChannel, so
// opening or closing the device on one does not change the state of another.
class ECanOverChannel : public ecan::ECanVci, public ReceiveWaiter {
 public:
  ECanOverChannel(CanChannelProvider& channels, std::string name, std::string argument)
      : vci_(channels, std::move(name), std::move(argument)) {}
  uint32_t OpenDevice(uint32_t type, uint32_t index, uint32_t) override { return vci_.OpenDevice(type, index); }
  uint32_t CloseDevice(uint32_t type, uint32_t index) override { return vci_.CloseDevice(type, index); }
  uint32_t InitCAN(uint32_t type, uint32_t index, uint32_t channel, VCI_INIT_CONFIG* config) override {
    return vci_.InitCAN(type, index, channel, config);
  }
  uint32_t ResetCAN(uint32_t t, uint32_t i, uint32_t c) override { return vci_.Started(t, i, c); }
  uint32_t ClearBuffer(uint32_t t, uint32_t i, uint32_t c) override { return vci_.Started(t, i, c); }
  uint32_t StartCAN(uint32_t t, uint32_t i, uint32_t c) override { return vci_.Started(t, i, c); }
  int32_t Transmit(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t count) override {
    return vci_.Transmit(t, i, c, frames, count);
  }
  int32_t Receive(uint32_t t, uint32_t i, uint32_t c, VCI_CAN_OBJ* frames, uint32_t count, int32_t) override {
    return vci_.Receive(t, i, c, frames, count);
  }

  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
    return vci_.WaitForReceive(wake, timeout, cause);
  }

 private:
  VciOverChannel vci_;
};

}  // namespace

// The caller owns the result. Making it opens no device yet: that takes VCI_OpenDevice and then
// VCI_InitCAN.
std::unique_ptr<controlcan::ControlCan> MakeControlCanOverChannel(CanChannelProvider& channels, std::string name,
                                                                  std::string argument) {
  return std::make_unique<ControlCanOverChannel>(channels, std::move(name), std::move(argument));
}

// As above, with OpenDevice and InitCAN as the calls that bring the channel up.
std::unique_ptr<ecan::ECanVci> MakeECanOverChannel(CanChannelProvider& channels, std::string name,
                                                   std::string argument) {
  return std::make_unique<ECanOverChannel>(channels, std::move(name), std::move(argument));
}

}  // namespace vornix
