// The standard-frame transfer: a start handshake in which the servo may ask
// for a pause or a shorter data frame, data frames paced only by the servo's
// acknowledgements, and a verification of the image CRC-32.
#include <algorithm>

#include "servo/commands.h"
#include "servo/replies.h"
#include "upgrade/transfer_job.h"

namespace vornix {
namespace {

constexpr int kLimitSeconds = 10;
constexpr int kBusyPauseMs = 2000;
constexpr uint8_t kInitialChunkLength = 64;
constexpr uint8_t kDataHeaderLength = 4;  // F2 and a 3-byte offset
constexpr uint8_t kStatusBusy1 = 1;
constexpr uint8_t kStatusBusy2 = 2;
constexpr uint8_t kStatusAccepted = 5;
constexpr int kVerifyAttempts = 5;
constexpr int kVerifyPollMs = 10;
constexpr int kVerifyPolls = 102;

uint32_t Le24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

class CommandTransfer {
 public:
  explicit CommandTransfer(TransferJob& job) : job_(job), ring_(job.link) {}

  void Run() {
    job_.state.progress = 0;
    if (job_.image.size == 0 || job_.image.size > kLargestCommandFrameImage) return;
    if (!StartHandshake() || !SendImage()) return;
    Verify();
  }

 private:
  bool StartHandshake() {
    const int64_t t0 = job_.clock.NowUs();
    // Bytes 4 and 5 later carry the two bytes the servo's start replies echo.
    CanFrame start = UpgradeStart(job_.target, uint32_t(job_.image.size), chunk_);
    ring_.DiscardUnread();
    while (job_.clock.NowUs() - t0 <= job_.SecondsToUs(kLimitSeconds)) {
      if (job_.StopRequested()) return false;
      start.data[6] = chunk_;
      if (!job_.Send(start)) return false;
      for (int i = 0; i < 4; ++i) job_.link.Pause(1000);
      bool accepted = false, busy = false;
      FrameRecord frame;
      while (ring_.TakeOldest(frame)) {
        if (!IsUpgradeReply(frame, opcode::kUpgradeStart, job_.target)) continue;
        start.data[4] = frame.data[2];
        start.data[5] = frame.data[3];
        chunk_ = std::min(chunk_, frame.data[4]);
        start.data[6] = chunk_;
        const uint8_t status = frame.data[1];
        if (status == kStatusBusy1 || status == kStatusBusy2) busy = true;
        if (status == kStatusAccepted) accepted = true;
      }
      // A servo that takes no image bytes per frame cannot be upgraded.
      if (accepted) return chunk_ > kDataHeaderLength;
      if (busy && !job_.clock.SleepMs(kBusyPauseMs, job_.state.stop)) return false;
    }
    return false;
  }

  bool SendData(uint32_t pos) {
    uint8_t payload[kMaxFrameData - kDataHeaderLength];
    const uint32_t length = chunk_ - kDataHeaderLength;
    // The last frame keeps the full length; what lies past the image is padding.
    const uint32_t inImage = uint32_t(std::min<uint64_t>(length, job_.image.size - pos));
    std::copy_n(job_.image.bytes.begin() + pos, inImage, payload);
    std::fill(payload + inImage, payload + length, 0xFF);
    return job_.Send(UpgradeData(job_.target, pos, std::span<const uint8_t>(payload, length)));
  }

  bool SendImage() {
    const uint64_t size = job_.image.size;
    const uint32_t payload = chunk_ - kDataHeaderLength;
    uint32_t pos = 0;
    // Frame after frame waits for its acknowledgement.
    const ReplyRun acknowledgements(job_.link);
    int64_t t1 = job_.clock.NowUs();
    if (!SendData(pos)) return false;
    while (pos < size) {
      if (job_.StopRequested()) return false;
      job_.state.progress = uint8_t(uint64_t(pos) * 100 / size);
      const uint32_t acknowledged = pos + payload;
      const auto isAcknowledgement = [target = job_.target, acknowledged](const FrameRecord& frame) {
        return IsUpgradeReply(frame, opcode::kUpgradeData, target) && Le24(&frame.data[1]) == acknowledged;
      };
      FrameRecord frame;
      while (ring_.TakeOldest(frame)) {
        if (!isAcknowledgement(frame)) continue;
        t1 = job_.clock.NowUs();
        pos = acknowledged;
        if (pos < size && !SendData(pos)) return false;
        break;  // later frames stay for the next pass
      }
      if (job_.clock.NowUs() - t1 > job_.SecondsToUs(kLimitSeconds)) return false;
      if (pos != acknowledged) job_.WaitForAnswer(isAcknowledgement);
    }
    return true;
  }

  void Verify() {
    const uint32_t crc = job_.image.crc;
    job_.state.verifying = true;
    for (int attempt = 0; attempt < kVerifyAttempts && !job_.state.success; ++attempt) {
      if (job_.StopRequested()) return;
      job_.state.progress = kProgressVerifying;
      if (!job_.Send(UpgradeVerify(job_.target, crc))) return;
      for (int i = 0; i < kVerifyPolls && ring_.UnreadCount() == 0; ++i)
        if (!job_.clock.SleepMs(kVerifyPollMs, job_.state.stop)) return;
      FrameRecord frame;
      while (ring_.TakeOldest(frame)) {
        if (!IsUpgradeReply(frame, opcode::kUpgradeVerify, job_.target)) continue;
        const uint32_t answered = uint32_t(frame.data[2]) | uint32_t(frame.data[3]) << 8 |
                                  uint32_t(frame.data[4]) << 16 | uint32_t(frame.data[5]) << 24;
        if (answered != crc) continue;
        job_.state.progress = kProgressVerified;
        if (frame.data[1] == 0) job_.state.success = true;
        break;
      }
    }
  }

  TransferJob& job_;
  TransferLink& ring_;  // this transfer's unread replies
  uint8_t chunk_ = kInitialChunkLength;
};

}  // namespace

void RunCommandTransfer(TransferJob& job) { CommandTransfer(job).Run(); }

}  // namespace vornix
