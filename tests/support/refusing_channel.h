#pragma once
// A channel provider in front of another whose channels refuse the frames of
// one identifier, as an adapter does whose queue is full or whose bus is off:
// for senders that must stop, or fail, at a refusal.

#include <atomic>
#include <memory>
#include <string>

#include "transport/can_channel.h"

namespace vornix {

class RefusingChannelProvider : public CanChannelProvider {
 public:
  static constexpr uint32_t kRefuseNothing = 0xFFFFFFFF;

  explicit RefusingChannelProvider(CanChannelProvider& inner) : inner_(inner) {}
  // Frames with this identifier are refused from now on (kRefuseNothing: none).
  void Refuse(uint32_t identifier) { refused_ = identifier; }

  std::unique_ptr<CanChannel> Create(const std::string& name, const std::string& library) override {
    std::unique_ptr<CanChannel> channel = inner_.Create(name, library);
    if (!channel) return nullptr;
    return std::make_unique<Channel>(std::move(channel), refused_);
  }

 private:
  class Channel : public CanChannel {
   public:
    Channel(std::unique_ptr<CanChannel> inner, const std::atomic<uint32_t>& refused)
        : inner_(std::move(inner)), refused_(refused) {}
    bool Open(const CanChannelConfig& config) override { return inner_->Open(config); }
    void Close() override { inner_->Close(); }
    bool Send(const CanFrame& frame, bool fd) override {
      return frame.Identifier() != refused_.load() && inner_->Send(frame, fd);
    }
    bool Receive(CanFrame& frame, bool& fd) override { return inner_->Receive(frame, fd); }
    WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& error) override {
      return inner_->WaitForReceive(wake, timeout, error);
    }

   private:
    std::unique_ptr<CanChannel> inner_;
    const std::atomic<uint32_t>& refused_;
  };

  CanChannelProvider& inner_;
  std::atomic<uint32_t> refused_{kRefuseNothing};
};

}  // namespace vornix
