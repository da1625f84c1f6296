#pragma once
// Streams decoded servo data to PlotJuggler on the same PC: one MessagePack
// record per UDP datagram to 127.0.0.1:9870. No handshake, no queue, no retry.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "telemetry/telemetry_batch.h"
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

  // Sends every record of `batch` as a datagram of its own, in order, and
  // empties the batch. Records of one size that follow each other leave in
  // one send, which the kernel cuts into their datagrams (UDP segmentation):
  // a datagram to loopback costs its receive path and its ICMP answer once a
  // send, not once a record. Where the kernel refuses that, one send each.
  // From one thread at a time.
  void Send(TelemetryBatch& batch) const;

  bool HasSocket() const { return socket_ >= 0; }
  // Whether runs of records still leave in one send.
  bool SendsRuns() const { return segmentation_.load(std::memory_order_relaxed); }
  const sockaddr_in& Destination() const { return destination_; }

 private:
  void SendRun(const TelemetryBatch& batch, size_t first, size_t end) const;
  // The send's result is not examined.
  void SendDatagram(std::span<const char> bytes) const;

  SocketFactory factory_;
  int socket_ = -1;
  sockaddr_in destination_{};
  mutable std::atomic<bool> segmentation_ = false;
};

}  // namespace vornix
