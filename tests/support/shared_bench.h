#pragma once
// A simulated bench whose channel the test keeps a hold of, so it can look at
// the servos (the firmware they received) while the tool's transport runs on it.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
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

 private:
  // The one bench; every channel the transport opens is a handle on it.
  std::shared_ptr<sim::BenchChannel> channel_;
};

}  // namespace vornix
