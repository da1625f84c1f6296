#pragma once
// The servo's side of the firmware transfer in command frames: F1 opens a
// session, F2 frames carry the image at increasing offsets, F3 asks the servo
// to check it. Each call gives the data bytes of the reply, or nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/servo_config.h"

namespace vornix::sim {

class CommandUpgradeReceiver {
 public:
  static constexpr uint8_t kBusy = 1;
  static constexpr uint8_t kAccepted = 5;
  static constexpr uint8_t kRefused = 3;  // size the servo cannot take

  CommandUpgradeReceiver(const ServoConfig& config, const ServoFaults& faults) : config_(config), faults_(faults) {}

  // `chunkLimit` is the largest data frame the link carries to this servo.
  std::optional<std::vector<uint8_t>> OnStart(const uint8_t* data, int length, uint8_t chunkLimit);
  std::optional<std::vector<uint8_t>> OnData(const uint8_t* data, int length);
  std::optional<std::vector<uint8_t>> OnVerify(const uint8_t* data, int length);
  void Reset();

  const std::vector<uint8_t>& Image() const { return image_; }
  uint32_t Received() const { return next_; }

 private:
  const ServoConfig& config_;
  const ServoFaults& faults_;
  int busyAnswered_ = 0;
  bool open_ = false;
  uint16_t session_ = 0;
  uint16_t sessionCounter_ = 0x3A71;
  uint8_t chunk_ = 0;
  uint32_t next_ = 0;  // offset the next data frame must carry
  std::vector<uint8_t> image_;
};

}  // namespace vornix::sim
