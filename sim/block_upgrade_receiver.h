#pragma once
// The servo's side of the firmware transfer in register frames (CAN FD):
// a start (sub 1) announcing size and block count, then per 2048-byte block a
// header (sub 2: index, CRC-16) and 32 data frames of 64 bytes in register
// 0xF0, answered after the 32nd with the block's status; then verify (sub 3)
// and two closing steps (subs 4 and 5). Each call gives the status to answer
// under the request's sub, or nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/servo_config.h"

namespace vornix::sim {

class BlockUpgradeReceiver {
 public:
  static constexpr uint32_t kBlockSize = 2048;
  static constexpr int kFramesPerBlock = 32;
  static constexpr uint8_t kAccepted = 0;
  static constexpr uint8_t kBadBlockCrc = 1;
  static constexpr uint8_t kUnexpectedBlock = 2;
  static constexpr uint8_t kBadStart = 1;
  static constexpr uint8_t kBusy = 4;

  BlockUpgradeReceiver(const ServoConfig& config, const ServoFaults& faults) : config_(config), faults_(faults) {}

  std::optional<uint8_t> OnControl(uint8_t sub, const uint8_t* data, int length);
  std::optional<uint8_t> OnData(const uint8_t* data, int length);
  void Reset();

  const std::vector<uint8_t>& Image() const { return image_; }
  bool Installed() const { return installed_; }

 private:
  std::optional<uint8_t> Start(const uint8_t* data, int length);
  std::optional<uint8_t> Header(const uint8_t* data, int length);
  uint8_t Verify() const;

  const ServoConfig& config_;
  const ServoFaults& faults_;
  int busyAnswered_ = 0;
  bool blockRefused_ = false;
  bool open_ = false;
  bool verified_ = false;
  bool installed_ = false;
  uint16_t blockCount_ = 0;
  uint32_t blocksDone_ = 0;  // blocks 0 .. blocksDone_-1 are in the image, checked
  int headerBlock_ = -1;     // block whose data frames are coming, -1 when none
  uint16_t headerCrc_ = 0;
  int framesIn_ = 0;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> image_;
};

}  // namespace vornix::sim
