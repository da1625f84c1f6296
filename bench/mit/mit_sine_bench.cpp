// Step period of the MIT sine run at interval 10 (an 8 ms sleep, then the
// send) as the simulated bench receives the frames ("CAN-II" on the bench
// channel, bus-time model on): mean period and its jitter over 1,000 steps.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ops/mit_sine.h"
#include "sim/bench_channel.h"
#include "transport/connection.h"

namespace {

using namespace vornix;

// The one bench every channel the transport opens talks to.
class OneBench : public CanChannelProvider {
 public:
  OneBench() : channel_(std::make_shared<sim::BenchChannel>(sim::DefaultBenchConfig())) {}
  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<Handle>(channel_);
  }
  sim::SimulatedBus& Bus() { return channel_->Bus(); }

 private:
  struct Handle : CanChannel {
    explicit Handle(std::shared_ptr<sim::BenchChannel> c) : channel(std::move(c)) {}
    bool Open(const CanChannelConfig& config) override { return channel->Open(config); }
    void Close() override { channel->Close(); }
    bool Send(const CanFrame& frame, bool fd) override { return channel->Send(frame, fd); }
    bool Receive(CanFrame& frame, bool& fd) override { return channel->Receive(frame, fd); }
    std::shared_ptr<sim::BenchChannel> channel;
  };
  std::shared_ptr<sim::BenchChannel> channel_;
};

}  // namespace

int main() {
  constexpr int kSteps = 1000;  // five periods
  FrameBus bus;
  OneBench bench;
  AdapterRoutes routes;
  routes["CAN-II"].channel = "bench";
  Connection connection(bus, OpenAdapterLibraries(routes, bench));
  if (connection.Connect("CAN-II", ConnectRequest{}).code != kConnectOk) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return 1;
  }
  MitSineSettings settings;
  settings.servo = 1;
  settings.intervalMs = 10;
  MitSineOptions options;
  options.loop.store(true);
  int sent = 0;
  // The loop is cleared in the last period, so the run ends after kSteps steps.
  const MitSineObserver observer = [&](const MitSineUpdate&) {
    if (++sent == 3 + kSteps - kMitSineStepsPerPeriod / 2) options.loop.store(false);
    bus.Log().Clear();
  };
  const OpClock clock;
  bench.Bus().ClearHistory();
  const MitSineResult result = RunMitSine(OpContext{bus, clock, nullptr}, settings, options, observer);
  connection.Release("CAN-II");

  std::vector<int64_t> times;
  for (const auto& r : bench.Bus().History())
    if (r.frame.length == 8 && r.frame.Identifier() == 1) times.push_back(r.atUs);
  if (result.motionFrames != kSteps || times.size() < size_t(3 + kSteps)) {
    std::fprintf(stderr, "run sent %d steps, bench saw %zu frames\n", result.motionFrames, times.size());
    return 1;
  }
  std::vector<double> periods;
  for (int i = 4; i < 3 + kSteps; ++i) periods.push_back(double(times[i] - times[i - 1]) / 1000.0);
  double mean = 0;
  for (double p : periods) mean += p;
  mean /= double(periods.size());
  std::vector<double> jitter;
  for (double p : periods) jitter.push_back(std::fabs(p - mean));
  std::sort(jitter.begin(), jitter.end());
  const double p99 = jitter[size_t(double(jitter.size() - 1) * 0.99)];
  std::printf("steps: %d (%zu periods measured at the bench)\n", result.motionFrames, periods.size());
  std::printf("step period: mean %.3f ms (8 ms sleep + send), min %.3f ms, max %.3f ms\n", mean,
              *std::min_element(periods.begin(), periods.end()), *std::max_element(periods.begin(), periods.end()));
  std::printf("jitter |period - mean|: p50 %.3f ms, p99 %.3f ms, max %.3f ms (goal p99 <= 1 ms)\n",
              jitter[jitter.size() / 2], p99, jitter.back());
  return 0;
}
