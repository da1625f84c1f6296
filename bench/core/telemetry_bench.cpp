// Cost of building and sending one telemetry record, next to a bare sendto of
// a datagram of the same size to the same loopback port, and the allocations
// a record makes; and the cost per record when the records of a receive
// handling leave together (30 a batch: three servos at 1 kHz, 10 ms).

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "rx/status_reply.h"
#include "telemetry/telemetry_publisher.h"

namespace {

// Counts calls of the replaced operator new below. It is atomic because that operator may run on
// several threads at once.
std::atomic<long> allocations{0};

}  // namespace

// Replaces the global operator for the whole program, so allocations inside the publisher and the
// decoder count too. Zero bytes become one, since malloc(0) may return null, which would pass here
// for exhausted memory.
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both forms must pair with malloc above; the compiler may call the sized one when it knows the
// size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace vornix;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 100000;
constexpr int kRounds = 5;
constexpr int kBatch = 30;
// A port on which nobody listens, as when PlotJuggler is not running.
constexpr uint16_t kPort = 9871;

// Divides by kRecords, so it fits only a loop that handles exactly that many records.
double NsPer(Clock::duration d) {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) / kRecords;
}

struct Figures {
  double recordNs, bareNs, batchedNs;
  long allocationsPerRecord;
};

// Times three loops of kRecords in every round: one send per record, the bare sendto, and batched
// sends. Each loop gets its own median, so the three figures may come from different rounds.
Figures Measure(const FrameRecord& frame, size_t datagramSize) {
  TelemetryPublisher publisher(kPort);
  publisher.Open();
  const int bare = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  const std::vector<char> datagram(datagramSize, 'x');
  std::vector<double> record, plain, batched;
  TelemetryBatch batch;
  long allocated = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Overwritten each round, so the last round's count is the one reported.
    const long before = allocations.load();
    auto start = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
      const DecodedStatus status = DecodeStatusReply(frame);
      publisher.Publish(RecordKind::Info, 5, status.values.View());
    }
    record.push_back(NsPer(Clock::now() - start));
    allocated = allocations.load() - before;
    start = Clock::now();
    for (int i = 0; i < kRecords; ++i)
      (void)::sendto(bare, datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const sockaddr*>(&publisher.Destination()), sizeof(sockaddr_in));
    plain.push_back(NsPer(Clock::now() - start));
    start = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
      const DecodedStatus status = DecodeStatusReply(frame);
      batch.Add(RecordKind::Info, 5, status.values.View());
      // Counts on Send emptying the batch, or the count would never come back to kBatch.
      if (batch.Count() == kBatch) publisher.Send(batch);
    }
    // 100000 records make 3333 full batches of 30; this sends the remaining 10 within the timed
    // span.
    publisher.Send(batch);
    batched.push_back(NsPer(Clock::now() - start));
  }
  ::close(bare);
  std::sort(record.begin(), record.end());
  std::sort(plain.begin(), plain.end());
  std::sort(batched.begin(), batched.end());
  // Index 2 of five sorted rounds is the median. The allocation division is integral: fewer than
  // 100000 in a round show as 0, so a stray one, such as the growth of a result vector, vanishes.
  return {record[kRounds / 2], plain[kRounds / 2], batched[kRounds / 2], allocated / kRecords};
}

// Builds a repeatable frame whose bytes differ: i * 37 wraps at 256, so byte 7 is 259 - 256 = 3.
// The length must fit the frame's data array.
FrameRecord StatusFrame(int length) {
  FrameRecord f;
  f.id[0] = 5;
  f.length = uint8_t(length);
  f.data[0] = 0xEE;
  for (int i = 1; i < length; ++i) f.data[i] = uint8_t(i * 37);
  return f;
}

}  // namespace

int main() {
  std::printf("telemetry record: decode + build + send vs bare sendto of the same size (median of %d x %d)\n", kRounds,
              kRecords);
  // The datagram sizes are set by hand and feed only the bare sendto. If the record format
  // changes, they must follow, or the ratio compares unequal sizes.
  const struct {
    const char* name;
    int length;
    size_t datagram;
  } cases[] = {{"7 entries (8-byte status)", 8, 95},
               {"15 entries (24-byte channel)", 24, 199},
               {"49 entries (32-byte sensor)", 32, 750}};
  for (const auto& c : cases) {
    const Figures f = Measure(StatusFrame(c.length), c.datagram);
    std::printf(
        "  %-30s record %7.0f ns  bare %7.0f ns  ratio %.2f  allocations/record %ld  in batches of %d %7.0f ns\n",
        c.name, f.recordNs, f.bareNs, f.recordNs / f.bareNs, f.allocationsPerRecord, kBatch, f.batchedNs);
  }
  return 0;
}
