// How fast the simulated bench answers: the cost of one poll, with and
// without status streams, and firmware transfers through a bench channel on
// the real clock, where the bit-time model sets the pace.

#include <chrono>
#include <cstdio>
#include <vector>

#include "sim/bench_channel.h"
#include "sim/checksums.h"

using namespace vornix;
using namespace vornix::sim;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each call opens its own channel, so the stream one run turns on can't reach another run's
// figures.
void PollCost(bool streaming) {
  BenchChannel channel(DefaultBenchConfig());
  channel.Open({});
  if (streaming) channel.Send(CanFrame::Make(0, kStandardFormat, {0xEE, 0x02, 0x00}), false);
  CanFrame frame;
  bool fd = false;
  long polls = 0, frames = 0;
  const auto start = std::chrono::steady_clock::now();
  while (Seconds(start) < 0.5) {
    // The clock is read once per 1000 polls, which keeps its cost out of the per-Receive figure.
    // Receive's bool adds 1 to frames for each poll that delivered one.
    for (int i = 0; i < 1000; ++i, ++polls) frames += channel.Receive(frame, fd);
  }
  const double s = Seconds(start);
  std::printf("poll, %-24s %8.1f ns per Receive, %7.0f frames/s received\n",
              streaming ? "3 servos streaming 1 kHz:" : "idle bench:", s * 1e9 / double(polls), double(frames) / s);
}

// The standard-frame transfer, paced only by the acknowledgements.
void CommandTransfer(bool fdLink) {
  BenchChannel channel(DefaultBenchConfig());
  CanChannelConfig config;
  config.fd = fdLink;
  config.dataBitrate = fdLink ? 5000000 : 0;
  channel.Open(config);
  const uint32_t size = fdLink ? 64 * 1024 : 8 * 1024;  // classic CAN carries 4 image bytes a frame
  std::vector<uint8_t> image(size);
  for (uint32_t i = 0; i < size; ++i) image[i] = uint8_t(i * 13);
  // Polls without sleeping for up to 1 s and drops every frame that isn't servo 1's reply to op.
  // After a false return, reply may hold an unrelated frame.
  auto await = [&](uint8_t op, CanFrame& reply) {
    bool fd = false;
    const auto start = std::chrono::steady_clock::now();
    while (Seconds(start) < 1.0)
      if (channel.Receive(reply, fd) && reply.id[0] == 1 && reply.data[0] == op) return true;
    return false;
  };
  CanFrame reply;
  // The size goes out low byte first: 8 KiB is 0x2000, sent as 00 20 00.
  channel.Send(CanFrame::Make(1, kStandardFormat,
                              {0xF1, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), 0x00, 0x00, 64}),
               false);
  if (!await(0xF1, reply) || reply.data[1] != 5) return void(std::puts("upgrade start refused"));
  // The servo's reply sets the length of each data frame, 4 header bytes included. It must exceed
  // 4, or pos would not advance.
  const uint8_t chunk = reply.data[4];
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t pos = 0; pos < size; pos += chunk - 4u) {
    CanFrame data = CanFrame::Make(1, kStandardFormat, {0xF2, uint8_t(pos), uint8_t(pos >> 8), uint8_t(pos >> 16)});
    data.length = chunk;
    // The last frame is filled up with 0xFF. With a chunk of 64, 64 KiB takes 1093 frames, the
    // last holding 16 image bytes and 44 of fill.
    for (uint32_t i = 4; i < chunk; ++i) data.data[i] = pos + i - 4 < size ? image[pos + i - 4] : 0xFF;
    channel.Send(data, chunk > 8);
    // One frame is outstanding at a time, so the measured rate includes every acknowledgement's
    // delay.
    if (!await(0xF2, reply)) return void(std::puts("upgrade data not acknowledged"));
  }
  // Taken before the checksum exchange, so the rate covers data frames only.
  const double s = Seconds(start);
  // Covers the image alone, without the 0xFF fill.
  const uint32_t crc = ImageCrc32(image.data(), size);
  channel.Send(CanFrame::Make(1, kStandardFormat,
                              {0xF3, uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)}),
               false);
  const bool verified = await(0xF3, reply) && reply.data[1] == 0;
  std::printf("command-frame upgrade, %2u KiB, %-14s %6.3f s, %6.1f KiB/s, %s\n", size / 1024,
              fdLink ? "CAN FD 5M:" : "classic CAN:", s, size / 1024.0 / s, verified ? "verified" : "NOT VERIFIED");
}

}  // namespace

int main() {
  PollCost(false);
  PollCost(true);
  CommandTransfer(false);
  CommandTransfer(true);
  return 0;
}
