#pragma once
// A channel that is a handle on a bench someone else keeps, so the caller can
// look at the bench (its servos, its history) while the transport runs on it.

#include <memory>

#include "sim/bench_channel.h"

namespace vornix::sim {

class SharedBenchChannel : public CanChannel {
 public:
  explicit SharedBenchChannel(std::shared_ptr<BenchChannel> channel) : channel_(std::move(channel)) {}
  bool Open(const CanChannelConfig& config) override { return channel_->Open(config); }
  void Close() override { channel_->Close(); }
  bool Send(const CanFrame& frame, bool fd) override { return channel_->Send(frame, fd); }
  bool Receive(CanFrame& frame, bool& fd) override { return channel_->Receive(frame, fd); }

 private:
  std::shared_ptr<BenchChannel> channel_;
};

}  // namespace vornix::sim
