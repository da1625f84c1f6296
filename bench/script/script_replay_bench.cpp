// Replay timing at the servo's side of the simulated bench: a 10,000-line
// trace with 1 ms spacing and a 1,000-line text log with 10 ms stamps. For
// each frame, the error of its arrival against its recorded offset from the
// run's first frame: p50, p99, max, and the drift at the end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "session/script_run_sequence.h"
#include "sim/shared_bench_channel.h"
#include "transport/connection.h"

namespace {

using namespace vornix;

// Every channel the transport opens is the one bench, which the benchmark reads back.
struct OneBench : CanChannelProvider {
  std::shared_ptr<sim::BenchChannel> channel = std::make_shared<sim::BenchChannel>(sim::DefaultBenchConfig());
  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<sim::SharedBenchChannel>(channel);
  }
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void Measure(const char* name, FrameBus& bus, OneBench& bench, const std::string& path, double spacingUs) {
  bench.channel->Bus().ClearHistory();
  ScriptRunState state;
  state.sendOnlySimulation = false;
  const OpClock clock;
  ServoSession session(bus, clock);
  ScriptRunSequence run(session, state);
  OpEvents events;
  const CancelToken never;
  RunScript(run, {1, path, 10, {}}, events, never, [&bus] { bus.Log().TakeAll(); });
  const std::vector<sim::SimulatedBus::ReceivedFrame> frames = bench.channel->Bus().History();
  std::vector<double> errors;
  for (size_t i = 0; i < frames.size(); ++i)
    errors.push_back(std::abs(double(frames[i].atUs - frames[0].atUs) - spacingUs * double(i)));
  const double drift = double(frames.back().atUs - frames[0].atUs) - spacingUs * double(frames.size() - 1);
  std::printf("%s: %zu frames, error p50 %.1f us, p99 %.1f us, max %.1f us, drift at the end %+.1f us\n", name,
              frames.size(), Percentile(errors, 0.5), Percentile(errors, 0.99), Percentile(errors, 1.0), drift);
}

}  // namespace

int main() {
  OneBench bench;
  FrameBus bus;
  AdapterRoutes routes;
  routes["CAN-II"].channel = "bench";
  Connection connection(bus, OpenAdapterLibraries(routes, bench));
  if (connection.Connect("CAN-II", ConnectRequest{}).code != kConnectOk) {
    std::fprintf(stderr, "could not connect to the bench\n");
    return 1;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vornix_script_replay_bench";
  std::filesystem::create_directories(folder);

  const std::string trace = (folder / "spacing.trc").string();
  {
    std::ofstream out(trace);
    out << ";$FILEVERSION=2.0\n";
    char line[96];
    for (int i = 0; i < 10000; ++i) {
      std::snprintf(line, sizeof line, "%7d %13.3f DT     0005 Rx 2  a6 %02x\n", i + 1, 1.0 + i, i & 0xFF);
      out << line;
    }
  }
  const std::string text = (folder / "stamps.txt").string();
  {
    std::ofstream out(text);
    char line[96];
    for (int i = 0; i < 1000; ++i) {
      std::snprintf(line, sizeof line, "%.3f <S> 00 05:a6 %02x \r\n", 1000.0 + 10.0 * i, i & 0xFF);
      out << line;
    }
  }
  Measure("trace, 10,000 lines 1 ms apart", bus, bench, trace, 1000.0);
  Measure("text log, 1,000 lines 10 ms apart", bus, bench, text, 10000.0);
  connection.Release("CAN-II");
  std::filesystem::remove_all(folder);
  return 0;
}
