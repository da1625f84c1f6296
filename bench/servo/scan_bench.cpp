// Device scan duration of the session's blocking scan on the simulated bench
// (bus-time model on, "CAN-II" over the bench channel) against its floor: the
// 400 ms pause plus, for each of the 255 IDs, the 1 ms wait and one send.
#include <chrono>
#include <cstdio>

#include "app/channel_providers.h"
#include "session/scan_sequence.h"
#include "servo/commands.h"
#include "transport/connection.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  using namespace vornix;
  FrameBus bus;
  ChannelProviders channels;
  AdapterRoutes routes;
  routes["CAN-II"].channel = "bench";
  Connection connection(bus, OpenAdapterLibraries(routes, channels));
  if (connection.Connect("CAN-II", ConnectRequest{}).code != kConnectOk) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return 1;
  }

  constexpr int kSends = 2000;
  const auto sendStart = Clock::now();
  for (int i = 0; i < kSends; ++i) bus.SendFrame(DeviceInfoQuery(200));  // nobody answers 200
  const double sendMs = MillisecondsSince(sendStart) / kSends;
  bus.Log().Clear();

  const OpClock clock;
  ServoSession session(bus, clock);
  OpEvents events;
  constexpr int kRuns = 3;
  double best = 1e9, total = 0;
  size_t found = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    found = ScanServos(session, events, nullptr).servos.size();
    const double ms = MillisecondsSince(start);
    best = std::min(best, ms);
    total += ms;
    bus.Log().Clear();
  }
  const double floor = 400.0 + 255.0 * (1.0 + sendMs);
  std::printf("servos found: %zu\n", found);
  std::printf("one send: %.4f ms\n", sendMs);
  std::printf("scan floor: %.1f ms (400 + 255 x (1 + send))\n", floor);
  std::printf("scan: best %.1f ms, mean %.1f ms over %d runs\n", best, total / kRuns, kRuns);
  std::printf("ratio to floor: best %.3f, mean %.3f (goal <= 1.05)\n", best / floor, total / kRuns / floor);
  connection.Release("CAN-II");
  return 0;
}
