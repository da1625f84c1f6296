#include "transport/pcan_link.h"

#include <algorithm>
#include <cstring>

#include "transport/can_fd_length.h"

namespace vornix {

using namespace pcan;

const char* PcanFdBitTiming(int baud) {
  switch (baud) {
    case 5000000:
      return "f_clock=80000000,nom_brp=4,nom_tseg1=15,nom_tseg2=4,nom_sjw=1,data_brp=1,data_tseg1=13,data_tseg2=2,"
             "data_sjw=1";
    case 4000000:
      return "f_clock=80000000,nom_brp=4,nom_tseg1=15,nom_tseg2=4,nom_sjw=1,data_brp=1,data_tseg1=15,data_tseg2=4,"
             "data_sjw=1";
    case 2000000:
      return "f_clock=80000000,nom_brp=4,nom_tseg1=15,nom_tseg2=4,nom_sjw=1,data_brp=2,data_tseg1=15,data_tseg2=4,"
             "data_sjw=1";
    default:
      return "f_clock=80000000,nom_brp=4,nom_tseg1=15,nom_tseg2=4,nom_sjw=1,data_brp=4,data_tseg1=15,data_tseg2=4,"
             "data_sjw=1";
  }
}

uint8_t PcanLink::Connect(const ConnectRequest& request) {
  const uint32_t result = Options().canFd ? library_.InitializeFd(kUsbChannel1, PcanFdBitTiming(request.baud))
                                          : library_.InitializeClassic(kUsbChannel1, kBitrate1M, 0, 0, 0);
  if (result != kOk) return Failed(kConnectFailed, "PCAN 通道初始化失败（错误码 " + std::to_string(result) + "）");
  library_.AfterInitialize(kUsbChannel1);
  return kConnectOk;
}

bool PcanLink::Close(bool wasConnected) {
  auto noSenders = LockOutSenders();
  if (wasConnected) library_.Uninitialize(kUsbChannel1);
  return true;
}

int PcanLink::Transmit(const CanFrame& frame) {
  const bool extended = frame.format == kExtendedFormat;
  if (Options().canFd) {
    FdMessage message{};
    message.id = frame.Identifier();
    message.type = extended ? kTypeFdExtended : kTypeFdStandard;
    message.lengthCode = CanFdLengthCode(frame.length);
    std::memcpy(message.data, frame.data.data(), std::min<int>(frame.length, kMaxFrameData));
    return library_.WriteFd(kUsbChannel1, &message) == kOk ? 0 : 1;
  }
  // A classic message holds 8 bytes; a longer frame never reaches here (AdapterTransmit).
  const uint8_t length = std::min<uint8_t>(frame.length, kClassicFrameData);
  ClassicMessage message{};
  message.id = frame.Identifier();
  message.type = extended ? kTypeExtended : 0;
  message.lengthCode = CanFdLengthCode(length);
  std::memcpy(message.data, frame.data.data(), length);
  return library_.Write(kUsbChannel1, &message) == kOk ? 0 : 1;
}

namespace {
void Deliver(uint32_t id, uint8_t type, uint8_t length, const uint8_t* data, CanFrame& buffer) {
  for (int i = 0; i < 4; ++i) buffer.id[i] = uint8_t(id >> (8 * i));
  buffer.length = length;
  std::memcpy(buffer.data.data(), data, length);
  buffer.format = (type & kTypeExtended) ? kExtendedFormat : kStandardFormat;
}
}  // namespace

int PcanLink::Receive(CanFrame& buffer) {
  if (Options().canFd) {
    FdMessage message{};
    uint64_t timeStamp = 0;
    if (library_.ReadFd(kUsbChannel1, &message, &timeStamp) != kOk) return 0;
    Deliver(message.id, message.type, CanFdCodeBytes(message.lengthCode), message.data, buffer);
    return 1;
  }
  ClassicMessage message{};
  TimeStamp timeStamp{};
  if (library_.Read(kUsbChannel1, &message, &timeStamp) != kOk) return 0;
  // The classic message has room for 8 bytes, whatever its length code says.
  const uint8_t length = std::min<uint8_t>(CanFdCodeBytes(message.lengthCode), kClassicFrameData);
  Deliver(message.id, message.type, length, message.data, buffer);
  return 1;
}

}  // namespace vornix
