#pragma once
// Streams decoded servo data to PlotJuggler on the same PC: one MessagePack
// record per UDP datagram to 127.0.0.1:9870. No handshake, no queue, no retry.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <span>

#include "telemetry/telemetry_record.h"

namespace vornix {

inline constexpr uint16_t kTelemetryPort = 9870;

class TelemetryPublisher {
 public:
  // Returns a datagram socket, or -1 when none could be created.
  using SocketFactory = std::function<int()>;
  // A UDP socket bound to 127.0.0.1; Open() connects it to the destination,
  // so that it takes no datagram from anyone else.
  static int OpenUdpSocket();

  explicit TelemetryPublisher(uint16_t port = kTelemetryPort, SocketFactory factory = OpenUdpSocket);
  ~TelemetryPublisher();
  TelemetryPublisher(const TelemetryPublisher&) = delete;
  TelemetryPublisher& operator=(const TelemetryPublisher&) = delete;

  // Once, at the end of the main window's start-up. A failure goes to standard
  // error and the program runs on without ever sending.
  void Open();

  // Adds "time" (elapsed_us / 1000.0) and "gap" (0) and sends the record.
  // Safe from several threads: each record is built in its own buffer and
  // leaves in one send. The send's result is not examined.
  void Publish(RecordKind kind, int servoId, std::span<const TelemetryValue> values) const;

  bool HasSocket() const { return socket_ >= 0; }
  const sockaddr_in& Destination() const { return destination_; }

 private:
  SocketFactory factory_;
  int socket_ = -1;
  sockaddr_in destination_{};
};

}  // namespace vornix
