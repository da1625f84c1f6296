#include "sim/command_upgrade_receiver.h"

#include <algorithm>

#include "sim/checksums.h"
#include "sim/servo_protocol.h"

namespace vornix::sim {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void CommandUpgradeReceiver::Reset() {
  open_ = false;
  next_ = 0;
  image_.clear();
  image_.shrink_to_fit();
}

std::optional<std::vector<uint8_t>> CommandUpgradeReceiver::OnStart(const uint8_t* data, int length,
                                                                    uint8_t chunkLimit) {
  if (length < 7) return std::nullopt;
  // Bytes 4 and 5 carry the session a busy or earlier answer handed out, so
  // the size is read from bytes 1..3: offsets have 3 bytes anyway.
  const uint32_t size = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16;
  const uint16_t echoed = uint16_t(data[4] | data[5] << 8);
  const uint8_t limit = std::min(chunkLimit, config_.chunkLimit);
  auto reply = [&](uint8_t status) {
    return std::vector<uint8_t>{opcode::kUpgradeStart, status, uint8_t(session_), uint8_t(session_ >> 8), limit};
  };
  // A repeated start of the session already open is answered again, not restarted.
  if (open_ && echoed == session_ && image_.size() == size) return reply(kAccepted);
  session_ = ++sessionCounter_;
  if (busyAnswered_ < faults_.startBusyCount) {
    ++busyAnswered_;
    return reply(kBusy);
  }
  if (size == 0 || size > config_.maxImageSize || limit < 5) {
    Reset();
    return reply(kRefused);
  }
  open_ = true;
  chunk_ = limit;
  next_ = 0;
  image_.assign(size, 0xFF);
  return reply(kAccepted);
}

std::optional<std::vector<uint8_t>> CommandUpgradeReceiver::OnData(const uint8_t* data, int length) {
  if (!open_ || length < 5 || length > chunk_) return std::nullopt;
  if (faults_.silentAfterBytes != 0 && next_ >= faults_.silentAfterBytes) return std::nullopt;
  const uint32_t offset = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16;
  const uint32_t payload = uint32_t(length - 4);
  // The frame just acknowledged again (its answer was lost) gets the same answer;
  // anything else out of order is ignored, as is data past the announced end.
  if (offset + payload != next_) {
    if (offset != next_ || offset >= image_.size()) return std::nullopt;
    const uint32_t fits = std::min<uint32_t>(payload, uint32_t(image_.size()) - offset);
    std::copy(data + 4, data + 4 + fits, image_.begin() + offset);
    next_ = offset + payload;
  }
  return std::vector<uint8_t>{opcode::kUpgradeData, uint8_t(next_), uint8_t(next_ >> 8), uint8_t(next_ >> 16)};
}

std::optional<std::vector<uint8_t>> CommandUpgradeReceiver::OnVerify(const uint8_t* data, int length) {
  if (!open_ || length < 5) return std::nullopt;
  const uint32_t asked = Le32(data + 1);
  uint32_t crc = ImageCrc32(image_.data(), image_.size());
  const bool complete = next_ >= image_.size();
  uint8_t status = (complete && crc == asked) ? 0 : 1;
  if (status == 0 && faults_.hardwareRefusal) status = 2;
  if (faults_.wrongVerifyCrc) crc ^= 0x00000001u;
  return std::vector<uint8_t>{opcode::kUpgradeVerify, status, uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16),
                              uint8_t(crc >> 24)};
}

}  // namespace vornix::sim
