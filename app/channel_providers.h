#pragma once
// Every kind of CAN channel the adapters settings may name: a SocketCAN
// interface ("socketcan") or the simulated servo bench ("bench").

#include "sim/bench_channel_provider.h"
#include "transport/socketcan_channel.h"

namespace vornix {

class ChannelProviders : public CanChannelProvider {
 public:
  std::unique_ptr<CanChannel> Create(const std::string& name, const std::string& argument) override {
    if (name == sim::BenchChannelProvider::kName) return bench_.Create(name, argument);
    return socketCan_.Create(name, argument);
  }

 private:
  SocketCanProvider socketCan_;
  sim::BenchChannelProvider bench_;
};

}  // namespace vornix
