#include "transport/receive_thread.h"

#include <system_error>

#include "transport/rs485_link.h"
#include "transport/thread_priority.h"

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

WaitOutcome ReceivePass(FrameBus& bus, KindLink& link, const WakeSignal& wake, std::chrono::microseconds timeout) {
  CanFrame buffer;  // identifier bytes 0 and 1 and the format start at 0
  int taken = 0;
  while (bus.Connected.load() != 0 && ReceiveOnce(bus, link, buffer))
    if (++taken % kAnnounceBatchFrames == 0) bus.AnnounceBatch();
  if (taken % kAnnounceBatchFrames != 0) bus.AnnounceBatch();
  if (taken > 0) return WaitOutcome::kReady;
  if (bus.Connected.load() == 0) return WaitOutcome::kWoken;
  std::string cause;
  const WaitOutcome outcome = link.WaitForReceive(wake, timeout, cause);
  // Woken by the release or not, Connected tells whether to go on.
  if (outcome == WaitOutcome::kLinkLost && bus.Connected.load() != 0) bus.ReportLinkLost(cause);
  return outcome;
}

int RunReceiveLoop(FrameBus& bus, KindLink& link, const WakeSignal& wake) {
  LinkTurn& turn = bus.Turn();
  while (bus.Connected.load() != 0) {
    if (turn.Lent() && !turn.StandAsideWhileLent()) break;
    if (ReceivePass(bus, link, wake, KindLink::kLongestWait) == WaitOutcome::kLinkLost) break;
  }
  return 1;
}

bool ReceiveThread::Start(FrameBus& bus, KindLink& link) {
  Join();
  wake_.Clear();
  try {
    bus.Turn().Open([&bus, &link, &wake = wake_](auto timeout) { return ReceivePass(bus, link, wake, timeout); },
                    wake_);
    bus_ = &bus;
    thread_ = std::thread([&bus, &link, &wake = wake_] {
      RaiseThisThread(5);
      RunReceiveLoop(bus, link, wake);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ReceiveThread::Join() {
  if (!thread_.joinable()) return;
  bus_->Turn().Close();  // raises wake_: a borrower and the loop leave the link at once
  thread_.join();
  wake_.Clear();
}

}  // namespace vornix
