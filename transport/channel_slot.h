#pragma once
// The one channel a library layer drives: made by name when the library's
// device is opened, open from initialisation to close.

#include <memory>
#include <string>

#include "transport/can_channel.h"

namespace vornix {

class ChannelSlot {
 public:
  ChannelSlot(CanChannelProvider& channels, std::string name, std::string argument)
      : channels_(channels), name_(std::move(name)), argument_(std::move(argument)) {}

  // False when the provider knows no such channel.
  bool Make() {
    channel_ = channels_.Create(name_, argument_);
    return channel_ != nullptr;
  }
  bool Made() const { return channel_ != nullptr; }
  bool Open(const CanChannelConfig& config) {
    open_ = channel_ && channel_->Open(config);
    return open_;
  }
  bool IsOpen() const { return open_; }
  void Drop() {
    if (open_) channel_->Close();
    open_ = false;
    channel_.reset();
  }
  bool Send(const CanFrame& frame, bool fd) { return open_ && channel_->Send(frame, fd); }
  bool Receive(CanFrame& frame, bool& fd) { return open_ && channel_->Receive(frame, fd); }
  // A slot with no open channel has nothing to wait for but the wake-up.
  WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) {
    if (!open_) return wake.Sleep(std::min(timeout, CanChannel::kShortSleep));
    return channel_->WaitForReceive(wake, timeout, cause);
  }

 private:
  CanChannelProvider& channels_;
  std::string name_, argument_;
  std::unique_ptr<CanChannel> channel_;
  bool open_ = false;
};

}  // namespace vornix
