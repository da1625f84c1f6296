// PCAN-Basic answered by a CAN channel: the channel stands for PCAN USB channel 0x51.
#include <cstring>
#include <map>
#include <sstream>

#include "transport/adapter_libraries.h"
#include "transport/can_fd_length.h"
#include "transport/channel_slot.h"

namespace vornix {
namespace {

using namespace pcan;

// Non-zero results, as the library reports them.
constexpr uint32_t kErrorQueueEmpty = 0x00020;
constexpr uint32_t kErrorTransmit = 0x00001;
constexpr uint32_t kErrorNoDevice = 0x00400;
constexpr uint32_t kErrorAlreadyInitialised = 0x04000000;
constexpr uint32_t kErrorNotInitialised = 0x40000;

// "f_clock=...,nom_brp=...,..." into its numbers.
std::map<std::string, uint64_t> ParseBitTiming(const char* text) {
  std::map<std::string, uint64_t> fields;
  std::stringstream in(text ? text : "");
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos) fields[item.substr(0, eq)] = std::strtoull(item.c_str() + eq + 1, nullptr, 10);
  }
  return fields;
}

uint32_t Rate(std::map<std::string, uint64_t>& f, const char* brp, const char* tseg1, const char* tseg2) {
  const uint64_t quanta = f[brp] * (1 + f[tseg1] + f[tseg2]);
  return quanta ? uint32_t(f["f_clock"] / quanta) : 0;
}

class PcanOverChannel : public PcanBasic, public ReceiveWaiter {
 public:
  PcanOverChannel(CanChannelProvider& channels, std::string name, std::string argument)
      : slot_(channels, std::move(name), std::move(argument)) {}

  uint32_t InitializeClassic(uint16_t channel, uint16_t bitrate, uint8_t, uint32_t, uint16_t) override {
    if (bitrate != kBitrate1M) return kErrorNoDevice;  // the only rate this program asks for
    return Initialize(channel, {false, 1000000, 0});
  }
  uint32_t InitializeFd(uint16_t channel, const char* bitTiming) override {
    auto f = ParseBitTiming(bitTiming);
    return Initialize(
        channel, {true, Rate(f, "nom_brp", "nom_tseg1", "nom_tseg2"), Rate(f, "data_brp", "data_tseg1", "data_tseg2")});
  }
  uint32_t AfterInitialize(uint16_t) override { return kOk; }
  uint32_t Uninitialize(uint16_t) override {
    if (!slot_.IsOpen()) return kErrorNotInitialised;
    slot_.Drop();
    return kOk;
  }
  uint32_t Write(uint16_t, ClassicMessage* message) override {
    CanFrame frame = ToFrame(message->id, message->type, std::min<uint8_t>(message->lengthCode, 8), message->data);
    return slot_.Send(frame, false) ? kOk : kErrorTransmit;
  }
  uint32_t WriteFd(uint16_t, FdMessage* message) override {
    CanFrame frame = ToFrame(message->id, message->type, CanFdCodeBytes(message->lengthCode), message->data);
    return slot_.Send(frame, true) ? kOk : kErrorTransmit;
  }
  uint32_t Read(uint16_t, ClassicMessage* message, TimeStamp*) override {
    CanFrame frame;
    bool fd = false;
    if (!slot_.Receive(frame, fd) || fd) return kErrorQueueEmpty;  // a classic read leaves FD frames aside
    message->id = frame.Identifier();
    message->type = frame.format == kExtendedFormat ? kTypeExtended : 0;
    message->lengthCode = std::min<uint8_t>(frame.length, 8);
    std::memcpy(message->data, frame.data.data(), message->lengthCode);
    return kOk;
  }
  uint32_t ReadFd(uint16_t, FdMessage* message, uint64_t*) override {
    CanFrame frame;
    bool fd = false;
    if (!slot_.Receive(frame, fd)) return kErrorQueueEmpty;
    message->id = frame.Identifier();
    const bool extended = frame.format == kExtendedFormat;
    message->type = fd ? (extended ? kTypeFdExtended : kTypeFdStandard) : (extended ? kTypeExtended : 0);
    message->lengthCode = CanFdLengthCode(frame.length);
    std::memcpy(message->data, frame.data.data(), frame.length);
    return kOk;
  }

  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
    return slot_.WaitForReceive(wake, timeout, cause);
  }

 private:
  uint32_t Initialize(uint16_t channel, const CanChannelConfig& config) {
    if (channel != kUsbChannel1) return kErrorNoDevice;
    if (slot_.IsOpen()) return kErrorAlreadyInitialised;
    if (!slot_.Make() || !slot_.Open(config)) {
      slot_.Drop();
      return kErrorNoDevice;
    }
    return kOk;
  }
  static CanFrame ToFrame(uint32_t id, uint8_t type, uint8_t length, const uint8_t* data) {
    CanFrame frame;
    for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(id >> (8 * i));
    frame.format = (type & kTypeExtended) ? kExtendedFormat : kStandardFormat;
    frame.length = length;
    std::memcpy(frame.data.data(), data, length);
    return frame;
  }

  ChannelSlot slot_;
};

}  // namespace

std::unique_ptr<PcanBasic> MakePcanOverChannel(CanChannelProvider& channels, std::string name, std::string argument) {
  return std::make_unique<PcanOverChannel>(channels, std::move(name), std::move(argument));
}

}  // namespace vornix
