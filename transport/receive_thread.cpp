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

// One receive from the link: true when it gave something.
bool ReceiveOnce(FrameBus& bus, KindLink& link, CanFrame& buffer) {
  if (link.RawMode()) {
    uint8_t bytes[kSerialReadBuffer];
    const size_t count = link.ReadRaw(bytes, sizeof bytes);
    if (count == 0) return false;
    bus.PublishLogText(RawBytesText(bytes, count, link.Options().hexDisplay), FrameBus::Notify::kWithBatch);
    return true;
  }
  if ((link.AdapterReceive(buffer) & 0xFF) != 1) return false;
  bus.StoreReceived(buffer, FrameBus::Notify::kWithBatch);
  return true;
}

int RunReceiveLoop(FrameBus& bus, KindLink& link, const WakeSignal& wake) {
  CanFrame buffer;  // identifier bytes 0 and 1 and the format start at 0
  int unannounced = 0;
  while (bus.Connected.load() != 0) {
    if (ReceiveOnce(bus, link, buffer)) {
      if (++unannounced >= kAnnounceBatchFrames) {
        bus.AnnounceBatch();
        unannounced = 0;
      }
      continue;
    }
    if (unannounced > 0) bus.AnnounceBatch();
    unannounced = 0;
    std::string cause;
    // Woken by the release or not, Connected tells whether to go on.
    if (link.WaitForReceive(wake, cause) == WaitOutcome::kLinkLost) {
      if (bus.Connected.load() != 0) bus.ReportLinkLost(cause);
      break;
    }
  }
  if (unannounced > 0) bus.AnnounceBatch();
  return 1;
}

bool ReceiveThread::Start(FrameBus& bus, KindLink& link) {
  Join();
  wake_.Clear();
  try {
    thread_ = std::thread([&bus, &link, &wake = wake_] {
      // Above normal where the system allows it; silently left otherwise.
      setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -5);
      RunReceiveLoop(bus, link, wake);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ReceiveThread::Join() {
  if (!thread_.joinable()) return;
  wake_.Raise();
  thread_.join();
  wake_.Clear();
}

}  // namespace vornix
