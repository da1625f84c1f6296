#include "sim/block_upgrade_receiver.h"

#include <algorithm>

#include "sim/checksums.h"

namespace vornix::sim {
namespace {

constexpr int kDataFrameLength = 64;

}  // namespace

void BlockUpgradeReceiver::Reset() {
  open_ = verified_ = false;
  blockCount_ = 0;
  blocksDone_ = 0;
  headerBlock_ = -1;
  framesIn_ = 0;
  image_.clear();
  image_.shrink_to_fit();
}

std::optional<uint8_t> BlockUpgradeReceiver::OnControl(uint8_t sub, const uint8_t* data, int length) {
  switch (sub) {
    case 1:
      return Start(data, length);
    case 2:
      return Header(data, length);
    case 3:
      if (!open_) return std::nullopt;
      {
        const uint8_t status = Verify();
        verified_ = status == kAccepted;
        return status;
      }
    case 4:
      return open_ ? std::optional<uint8_t>(verified_ ? kAccepted : uint8_t(1)) : std::nullopt;
    case 5:
      if (!open_) return std::nullopt;
      installed_ = verified_;
      return verified_ ? kAccepted : uint8_t(1);
    default:
      return std::nullopt;
  }
}

std::optional<uint8_t> BlockUpgradeReceiver::Start(const uint8_t* data, int length) {
  if (length < 6) return std::nullopt;
  if (faults_.startRefuseStatus >= 1 && faults_.startRefuseStatus <= 3) return uint8_t(faults_.startRefuseStatus);
  if (busyAnswered_ < faults_.startBusyCount) {
    ++busyAnswered_;
    return kBusy;
  }
  const uint32_t size = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  const uint16_t count = uint16_t(data[4] | data[5] << 8);
  if (size == 0 || size % kBlockSize != 0 || size / kBlockSize != count || size > config_.maxImageSize) {
    Reset();
    return kBadStart;
  }
  Reset();
  open_ = true;
  installed_ = false;
  blockCount_ = count;
  image_.assign(size, 0xFF);
  return kAccepted;
}

std::optional<uint8_t> BlockUpgradeReceiver::Header(const uint8_t* data, int length) {
  if (!open_ || length < 4) return std::nullopt;
  const int index = data[0] | data[1] << 8;
  framesIn_ = 0;
  // The next block, or the last one again (its answer may have been lost).
  if (index > int(blocksDone_) || index + 1 < int(blocksDone_) || index >= blockCount_) {
    headerBlock_ = -1;
    return kUnexpectedBlock;
  }
  headerBlock_ = index;
  headerCrc_ = uint16_t(data[2] | data[3] << 8);
  block_.assign(kBlockSize, 0xFF);
  return std::nullopt;  // the answer comes after the block's data
}

std::optional<uint8_t> BlockUpgradeReceiver::OnData(const uint8_t* data, int length) {
  if (headerBlock_ < 0 || length != kDataFrameLength) return std::nullopt;
  std::copy(data, data + kDataFrameLength, block_.begin() + framesIn_ * kDataFrameLength);
  if (++framesIn_ < kFramesPerBlock) return std::nullopt;
  if (faults_.silentAfterBytes != 0 && uint64_t(blocksDone_) * kBlockSize >= faults_.silentAfterBytes) {
    headerBlock_ = -1;
    return std::nullopt;
  }
  const int index = headerBlock_;
  headerBlock_ = -1;
  if (BlockCrc16(block_.data(), block_.size()) != headerCrc_) return kBadBlockCrc;
  if (index == faults_.refuseBlockOnce && !blockRefused_) {
    blockRefused_ = true;
    return kBadBlockCrc;
  }
  std::copy(block_.begin(), block_.end(), image_.begin() + size_t(index) * kBlockSize);
  blocksDone_ = std::max<uint32_t>(blocksDone_, uint32_t(index) + 1);
  return kAccepted;
}

uint8_t BlockUpgradeReceiver::Verify() const {
  if (faults_.wrongVerifyCrc) return 1;
  if (blocksDone_ != blockCount_) return 1;
  if (faults_.hardwareRefusal) return 2;
  return kAccepted;
}

}  // namespace vornix::sim
