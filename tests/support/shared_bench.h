#pragma once
// A simulated bench whose channel the test keeps a hold of, so it can look at
// the servos (the firmware they received) while the tool's transport runs on it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "sim/bench_channel.h"
#include "sim/bench_config.h"
#include "sim/shared_bench_channel.h"
#include "transport/can_channel.h"

namespace vornix {

class SharedBench : public CanChannelProvider {
 public:
  // `benchFile` in the bench file's own words.
  explicit SharedBench(const std::string& benchFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("bench.txt").toStdString();
    std::ofstream(path) << benchFile;
    sim::BenchConfig config;
    std::string error;
    EXPECT_TRUE(sim::LoadBenchConfig(path, config, error)) << error;
    channel_ = std::make_shared<sim::BenchChannel>(config);
  }

  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<sim::SharedBenchChannel>(channel_);
  }

  // Every frame the bench took from the tool, with its bus time.
  std::vector<sim::SimulatedBus::ReceivedFrame> History() const { return channel_->Bus().History(); }
  void ClearHistory() { channel_->Bus().ClearHistory(); }
  // The MIT state of the servo with `id`: in motor mode, and its last motion command.
  bool InMitMode(int id, sim::MitCommand* last = nullptr) const {
    bool mode = false;
    channel_->Bus().Inspect([&](const auto& servos) {
      for (const auto& servo : servos)
        if (servo->Id() == id) {
          mode = servo->InMitMode();
          if (last) *last = servo->LastMitCommand();
        }
    });
    return mode;
  }
  // The bench's bus: its history of every frame the tool sent, with arrival times.
  sim::SimulatedBus& Bus() { return channel_->Bus(); }

  // The image the servo with `id` received over either transfer.
  std::vector<uint8_t> ReceivedImage(int id, bool registerFrames) const {
    std::vector<uint8_t> image;
    channel_->Bus().Inspect([&](const auto& servos) {
      for (const auto& servo : servos)
        if (servo->Id() == id) image = registerFrames ? servo->BlockUpgrade().Image() : servo->CommandUpgrade().Image();
    });
    return image;
  }
  // What register `reg`, sub `sub` of the servo with `id` holds; nothing when it holds nothing.
  std::optional<std::vector<uint8_t>> Register(int id, uint8_t reg, uint8_t sub) const {
    std::optional<std::vector<uint8_t>> bytes;
    channel_->Bus().Inspect([&](const auto& servos) {
      for (const auto& servo : servos)
        if (servo->Id() == id)
          if (const std::vector<uint8_t>* value = servo->Register(reg, sub)) bytes = *value;
    });
    return bytes;
  }

 private:
  // Every channel the transport opens is the one bench.
  struct Handle : CanChannel {
    explicit Handle(std::shared_ptr<sim::BenchChannel> c) : channel(std::move(c)) {}
    bool Open(const CanChannelConfig& config) override { return channel->Open(config); }
    void Close() override { channel->Close(); }
    bool Send(const CanFrame& frame, bool fd) override { return channel->Send(frame, fd); }
    bool Receive(CanFrame& frame, bool& fd) override { return channel->Receive(frame, fd); }
    WaitOutcome WaitForReceive(const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause) override {
      return channel->WaitForReceive(wake, timeout, cause);
    }
    std::shared_ptr<sim::BenchChannel> channel;
  };
  // The one bench; every channel the transport opens is a handle on it.
  std::shared_ptr<sim::BenchChannel> channel_;
};

}  // namespace vornix
