// The one-key test in its blocking form (identity query, rotation, both
// locks) on the in-process bench with a healthy servo, real clock. The
// rotation half lasts as long as the servo's own revolutions take (the
// frames decide it); the lock half has its specified waits: 2300 ms from the
// +178 lock to the -178 lock, then 2000 ms and 20 ms. The figure is the whole
// test against the rotation half as it ran plus those waits, and what the
// identity query at the start costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/channel_providers.h"
#include "session/identity_query_sequence.h"
#include "session/one_key_test_sequence.h"
#include "transport/connection.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The log time (ms) of the first "<S>" line whose frame text starts with `frame`, or -1.
double SentAt(const std::string& log, const std::string& frame) {
  size_t at = 0;
  while ((at = log.find("<S> ", at)) != std::string::npos) {
    const size_t lineStart = log.rfind('\n', at);
    const size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
    if (log.compare(at + 4 + 6, frame.size(), frame) == 0) return std::stod(log.substr(begin, at - begin));
    at += 4;
  }
  return -1;
}

}  // namespace

int main() {
  using namespace vornix;
  FrameBus bus;
  ChannelProviders channels;
  AdapterRoutes routes;
  routes["PCAN"].channel = "bench";
  Connection connection(bus, OpenAdapterLibraries(routes, channels));
  if (connection.Connect("PCAN", ConnectRequest{}).code != kConnectOk) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return 1;
  }
  const OpClock clock;
  ServoSession session(bus, clock);

  // The query alone, as the test runs it first.
  constexpr int kQueries = 50;
  std::vector<double> query;
  for (int i = 0; i < kQueries; ++i) {
    IdentityQuerySequence identity(session);
    const auto start = Clock::now();
    identity.Start(1, clock.NowUs());
    RunToEnd(identity, clock, nullptr, op_policy::kIdentityLookMs);
    query.push_back(MillisecondsSince(start));
    if (!identity.Answer().answered) std::fprintf(stderr, "servo 1 did not answer\n");
  }
  std::sort(query.begin(), query.end());
  std::printf("identity query: median %.2f ms, max %.2f ms over %d (goal <= 100 ms)\n", query[kQueries / 2],
              query.back(), kQueries);

  constexpr int kRuns = 3;
  for (int run = 0; run < kRuns; ++run) {
    bus.Log().TakeAll();
    const auto start = Clock::now();
    const OneKeyTestRecord record = RunOneKeyTest(session, 1, nullptr);
    const bool answered = !record.noAnswer;
    const double totalMs = MillisecondsSince(start);
    const std::string log = bus.Log().TakeAll();
    const double forward = SentAt(log, "a6 f4 01"), streamOff = SentAt(log, "ee 00 00");
    const double rotationMs = streamOff - forward;
    const double specifiedMs = rotationMs + 2300 + 2000 + 20;
    std::printf("run %d: %s, overall %s; total %.0f ms, rotation half %.0f ms, ratio %.3f (goal <= 1.05)\n", run + 1,
                answered ? "answered" : "no answer", record.overall == kPass ? "pass" : "fail", totalMs, rotationMs,
                totalMs / specifiedMs);
  }
  connection.Release("PCAN");
  return 0;
}
