#include "telemetry/telemetry_publisher.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "transport/clock.h"

namespace vornix {

int TelemetryPublisher::OpenUdpSocket() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TelemetryPublisher::TelemetryPublisher(uint16_t port, SocketFactory factory) : factory_(std::move(factory)) {
  destination_.sin_family = AF_INET;
  destination_.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &destination_.sin_addr);
}

TelemetryPublisher::~TelemetryPublisher() {
  if (socket_ >= 0) ::close(socket_);
}

void TelemetryPublisher::Open() {
  if (socket_ >= 0) return;
  socket_ = factory_ ? factory_() : -1;
  if (socket_ >= 0 && ::connect(socket_, reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_) != 0) {
    ::close(socket_);
    socket_ = -1;
  }
  if (socket_ < 0) {
    std::fputs("Failed to create socket!\n", stderr);
    socket_ = -1;
  }
}

void TelemetryPublisher::Publish(RecordKind kind, int servoId, std::span<const TelemetryValue> values) const {
  if (socket_ < 0) return;
  try {
    RecordBuffer buffer;
    PackTelemetryRecord(buffer, kind, servoId, values, double(elapsed_us()) / 1000.0);
    const std::span<const char> bytes = buffer.Bytes();
    (void)::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  } catch (const std::bad_alloc&) {
    // No memory for the record's buffer: this record is dropped, the next one is tried as usual.
  }
}

}  // namespace vornix
