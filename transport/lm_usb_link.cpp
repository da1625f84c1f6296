#include "transport/lm_usb_link.h"

#include <algorithm>

namespace vornix {

uint8_t LmUsbLink::Connect(const ConnectRequest&) {
  uint32_t first = 0, second = 0;  // the library's out values; never read
  const uint8_t code = uint8_t(library_.Init_can(0, 3, 1000, 2, 0, &first, &second));
  return code == kConnectOk ? code : Failed(code, "Init_can 返回 " + std::to_string(code));
}

bool LmUsbLink::Close(bool) {
  auto noSenders = LockOutSenders();
  return library_.Quit_can() == lmusb::kReleased;
}

int LmUsbLink::Transmit(const CanFrame& frame) {
  CanFrame copy = frame;  // the library takes writable addresses
  return library_.Can_send(copy.id.data(), copy.data.data(), copy.format, copy.length);
}

int LmUsbLink::Receive(CanFrame& buffer) {
  const int result = library_.Can_receive(buffer.id.data(), buffer.data.data(), &buffer.format, &buffer.length);
  // The data area holds 64 bytes, whatever length the library reports.
  buffer.length = std::min<uint8_t>(buffer.length, kMaxFrameData);
  return result;
}

}  // namespace vornix
