#include "transport/receive_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

#include "transport/rs485_link.h"

namespace vornix {

std::string RawBytesText(const uint8_t* bytes, size_t count, bool hex) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    if (hex) {
      text += kHex[b >> 4];
      text += kHex[b & 15];
      text += ' ';
    } else if (b < 0x80) {
      text += char(b);
    } else {  // the character whose code is the byte, in UTF-8
      text += char(0xC0 | (b >> 6));
      text += char(0x80 | (b & 0x3F));
    }
  }
  return text;
}

int RunReceiveLoop(FrameBus& bus, KindLink& link) {
  CanFrame buffer;  // identifier bytes 0 and 1 and the format start at 0
  for (;;) {
    if (link.RawMode()) {
      if (bus.Connected.load() == 0) break;
      uint8_t bytes[kSerialReadBuffer];
      const size_t count = link.ReadRaw(bytes, sizeof bytes);
      if (count == 0) continue;
      bus.PublishLogText(RawBytesText(bytes, count, link.Options().hexDisplay));
    } else {
      if (bus.Connected.load() == 0) break;
      if ((link.AdapterReceive(buffer) & 0xFF) != 1) continue;
      bus.StoreReceived(buffer);
    }
  }
  return 1;
}

bool ReceiveThread::Start(FrameBus& bus, KindLink& link) {
  Join();
  try {
    thread_ = std::thread([&bus, &link] {
      // Above normal where the system allows it; silently left otherwise.
      setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -5);
      RunReceiveLoop(bus, link);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ReceiveThread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vornix
