/*
 * Loads a bench file and builds a channel on it; a foreign name gives null and leaves LastError()
 * empty.
 */
#include "sim/bench_channel_provider.h"

#include "sim/bench_channel.h"

namespace vornix::sim {

std::unique_ptr<CanChannel> BenchChannelProvider::Create(const std::string& name, const std::string& argument) {
  lastError_.clear();
  if (name != kName) return nullptr;
  BenchConfig config;
  if (!LoadBenchConfig(argument, config, lastError_)) return nullptr;
  return std::make_unique<BenchChannel>(config);
}

}  // namespace vornix::sim
