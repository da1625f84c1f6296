#include "sim/standalone/serial_bench_loop.h"

#include <unistd.h>

#include "sim/serial_frame_codec.h"
#include "sim/standalone/peer_wait.h"

namespace vornix::sim {

void ServeSerial(int fd, SimulatedBus& bus, const std::atomic<bool>& stop) {
  SerialFrameDecoder decoder;
  uint8_t bytes[512];
  while (!stop.load()) {
    if (WaitForToolOrNextFrame(fd, bus)) {
      const ssize_t got = read(fd, bytes, sizeof bytes);
      if (got > 0) decoder.Feed(bytes, size_t(got));
    }
    CanFrame frame;
    while (decoder.Take(frame)) bus.Send(frame, false);
    bool fd_frame = false;
    while (bus.Receive(frame, fd_frame)) {
      // Only the two low identifier bytes travel. A frame the line cannot take
      // now (nobody reading, buffer full) is lost, as on a real line.
      const std::vector<uint8_t> out = EncodeSerialFrame(frame);
      const ssize_t written = write(fd, out.data(), out.size());
      (void)written;
    }
  }
}

}  // namespace vornix::sim
