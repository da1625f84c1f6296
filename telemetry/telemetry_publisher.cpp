#include "telemetry/telemetry_publisher.h"

#include <arpa/inet.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "transport/clock.h"

namespace vornix {
namespace {

// The most datagrams one send may be cut into on every kernel that cuts them
// (UDP_MAX_SEGMENTS was 64 before it grew), and the most bytes, within a UDP
// datagram's 65,507.
constexpr size_t kMaxSegments = 64;
constexpr size_t kMaxRunBytes = 65000;

// Whether the kernel cuts a send into datagrams: it answers for UDP_SEGMENT
// only if it does. An older one would ignore the request and send the run as
// one datagram, so it is asked once before any run is sent.
bool KernelCutsSends(int fd) {
  int segment = 0;
  socklen_t size = sizeof segment;
  return ::getsockopt(fd, SOL_UDP, UDP_SEGMENT, &segment, &size) == 0;
}

// Errors by which the kernel refuses to cut this socket's sends, as opposed
// to a send that failed (nobody listening, no buffer), which is not examined.
bool RefusedToCut(int error) {
  return error == EINVAL || error == EIO || error == EMSGSIZE || error == EOPNOTSUPP || error == ENOPROTOOPT;
}

// Sends `bytes` as datagrams of `segment` bytes each; false if the kernel refused to cut them.
bool SendCut(int fd, std::span<const char> bytes, uint16_t segment) {
  iovec io{const_cast<char*>(bytes.data()), bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof segment)] = {};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_UDP;
  header->cmsg_type = UDP_SEGMENT;
  header->cmsg_len = CMSG_LEN(sizeof segment);
  std::memcpy(CMSG_DATA(header), &segment, sizeof segment);
  return ::sendmsg(fd, &message, MSG_NOSIGNAL) >= 0 || !RefusedToCut(errno);
}

}  // namespace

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
    return;
  }
  segmentation_ = KernelCutsSends(socket_);
}

void TelemetryPublisher::Publish(RecordKind kind, int servoId, std::span<const TelemetryValue> values) const {
  if (socket_ < 0) return;
  try {
    RecordBuffer buffer;
    PackTelemetryRecord(buffer, kind, servoId, values, double(elapsed_us()) / 1000.0);
    SendDatagram(buffer.Bytes());
  } catch (const std::bad_alloc&) {
    // No memory for the record's buffer: this record is dropped, the next one is tried as usual.
  }
}

void TelemetryPublisher::Send(TelemetryBatch& batch) const {
  const size_t count = socket_ >= 0 ? batch.Count() : 0;
  for (size_t first = 0; first < count;) {
    const size_t size = batch.Record(first).size();
    size_t end = first + 1;
    while (end < count && end - first < kMaxSegments && (end - first + 1) * size <= kMaxRunBytes &&
           batch.Record(end).size() == size)
      ++end;
    SendRun(batch, first, end);
    first = end;
  }
  batch.Clear();
}

void TelemetryPublisher::SendRun(const TelemetryBatch& batch, size_t first, size_t end) const {
  if (end - first > 1 && SendsRuns()) {
    if (SendCut(socket_, batch.Records(first, end), uint16_t(batch.Record(first).size()))) return;
    segmentation_.store(false, std::memory_order_relaxed);  // nothing of the run left: one send each from now on
  }
  for (size_t i = first; i < end; ++i) SendDatagram(batch.Record(i));
}

void TelemetryPublisher::SendDatagram(std::span<const char> bytes) const {
  (void)::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace vornix
