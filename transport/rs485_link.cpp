#include "transport/rs485_link.h"

#include "transport/link_diagnosis.h"

namespace vornix {

uint8_t Rs485Link::Connect(const ConnectRequest& request) {
  // A standing connection holds the port; opening it again is refused like any shared open.
  if (request.alreadyConnected && port_.IsOpen()) {
    request.showMessage(request.serialPort);
    return kConnectRefused;
  }
  if (request.serialPort.empty()) {
    request.showMessage("未选择串口：请在 COM 框中选择系统列出的串口。");
    return kConnectRefused;
  }
  if (!port_.Open(request.serialPort)) {
    // The port's name as typed, then why the system refused it and what to do.
    request.showMessage(request.serialPort + "\r\n" + SerialOpenFailureText(port_.OpenError()));
    return kConnectRefused;
  }
  if (request.baud <= 0 || !port_.Configure(uint32_t(request.baud))) {
    port_.Close();
    request.showMessage("配置出错,请重试!");
    return kConnectRefused;
  }
  port_.Purge();
  wait_.Watch(port_.Descriptor());
  return kConnectOk;
}

bool Rs485Link::Close(bool wasConnected) {
  auto noSenders = LockOutSenders();
  if (wasConnected) {
    wait_.Stop();
    port_.Close();
  }
  return true;
}

int Rs485Link::Transmit(const CanFrame& frame) {
  if (Options().passThrough) return port_.Write(frame.data.data(), frame.length) == frame.length ? 0 : 1;
  std::array<uint8_t, kSerialFrameSendBuffer> bytes;
  const size_t length = BuildSerialFrame(frame, bytes);
  return port_.Write(bytes.data(), length) == length ? 0 : 1;
}

// Every frame decoded from one read is handed over before the port is read
// again, so a read full of frames never overflows the queue.
int Rs485Link::Receive(CanFrame& buffer) {
  if (queue_.Empty()) {
    if (portDrained_) return 0;
    uint8_t bytes[kSerialReadBuffer];
    const size_t got = port_.Read(bytes, sizeof bytes);
    portDrained_ = got < sizeof bytes;
    decoder_.Feed(bytes, got);
  }
  SerialFrameQueue::Entry entry;
  if (!queue_.Take(entry)) return 0;
  SerialEntryToFrame(entry, buffer);
  return 1;
}

WaitOutcome Rs485Link::WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) {
  if (port_.LostError() != 0) {
    cause = ReadErrorCause(port_.LostError());
    return WaitOutcome::kLinkLost;
  }
  portDrained_ = false;  // the poll below answers as soon as the port has bytes
  return wait_.Wait(port_.Descriptor(), wake, std::min(timeout, kLongestWait), cause);
}

}  // namespace vornix
