// The register-frame transfer over CAN FD: a start handshake, then per
// 2048-byte block a header with the block's CRC-16 and 32 data frames of 64
// bytes, sent again when the servo refuses the block or stays silent; then
// the verification and two closing steps.
#include <optional>
#include <vector>

#include "servo/commands.h"
#include "servo/replies.h"
#include "upgrade/image_crc.h"
#include "upgrade/transfer_job.h"

namespace vornix {
namespace {

constexpr int kStartLimitSeconds = 10;
constexpr int kBlockPhaseLimitSeconds = 30;
constexpr int kBlockAnswerLimitSeconds = 2;
constexpr int kBusyPauseMs = 2000;
constexpr int kStep4PauseMs = 2000;
constexpr uint8_t kBusyFrom = 4;
constexpr uint32_t kBlock = uint32_t(kUpgradeBlockSize);
constexpr int kFramesPerBlock = int(kUpgradeBlockSize) / kFdUpgradeDataLength;
constexpr int kStepAttempts = 5;
constexpr int kStepPollMs = 30;
constexpr int kStepPolls = 102;

enum class Sub : uint8_t { Start = 1, Block = 2, Verify = 3, Step4 = 4, Step5 = 5 };

class RegisterTransfer {
 public:
  explicit RegisterTransfer(TransferJob& job) : job_(job), ring_(job.link) {}

  void Run() {
    job_.state.progress = 0;
    if (job_.image.size == 0 || job_.image.size > kLargestRegisterFrameImage) return;
    if (!StartHandshake() || !SendBlocks()) return;
    job_.state.progress = kProgressVerifying;
    job_.state.verifying = true;
    CloseTransfer();
  }

 private:
  bool StartHandshake() {
    const int64_t t0 = job_.clock.NowUs();
    const uint32_t size = uint32_t(job_.image.size);
    const CanFrame start = FdUpgradeStart(job_.target, size, uint16_t(size / kBlock));
    ring_.DiscardUnread();
    while (job_.clock.NowUs() - t0 <= job_.SecondsToUs(kStartLimitSeconds)) {
      if (job_.StopRequested()) return false;
      if (!job_.Send(start)) return false;
      for (int i = 0; i < 4; ++i) job_.link.Pause(1000);
      bool accepted = false, busy = false;
      FrameRecord frame;
      while (ring_.TakeOldest(frame)) {
        const std::optional<uint8_t> status = FdUpgradeReply(frame, job_.target, uint8_t(Sub::Start));
        if (!status) continue;
        if (*status == 0)
          accepted = true;
        else if (*status < kBusyFrom)
          return false;  // refused
        else
          busy = true;
      }
      if (accepted) return true;
      if (busy && !job_.clock.SleepMs(kBusyPauseMs, job_.state.stop)) return false;
    }
    return false;
  }

  bool SendBlock(uint32_t pos) {
    const uint8_t* block = job_.image.bytes.data() + pos;
    if (!job_.Send(FdUpgradeBlockHeader(job_.target, uint16_t(pos / kBlock), BlockCrc16(block, kBlock)))) return false;
    job_.link.Pause(1000);
    for (int i = 0; i < kFramesPerBlock; ++i) {
      // Only answers that arrive from the last frame on count for this block.
      if (i == kFramesPerBlock - 1) ring_.DiscardUnread();
      if (!job_.Send(FdUpgradeBlockData(job_.target, std::span<const uint8_t, kFdUpgradeDataLength>(
                                                         block + i * kFdUpgradeDataLength, kFdUpgradeDataLength))))
        return false;
      job_.link.Pause(1000);
    }
    return true;
  }

  bool SendBlocks() {
    const uint64_t size = job_.image.size;
    const int64_t t1 = job_.clock.NowUs();
    uint32_t pos = 0;
    while (pos < size) {
      if (job_.StopRequested()) return false;
      job_.state.progress = uint8_t(uint64_t(pos) * 100 / size);
      const int64_t t2 = job_.clock.NowUs();
      if (!SendBlock(pos)) return false;
      pos += kBlock;
      bool resend = false;
      while (!BlockAnswerUnread()) {
        if (job_.StopRequested()) return false;
        job_.WaitForAnswer(isBlockAnswer_);
        const int64_t now = job_.clock.NowUs();
        if (now - t1 > job_.SecondsToUs(kBlockPhaseLimitSeconds)) return false;
        if (now - t2 > job_.SecondsToUs(kBlockAnswerLimitSeconds)) {
          resend = true;
          break;
        }
      }
      // A refusal is left in the ring; the block's own discard drops it when it is sent again.
      const int count = ring_.PeekUnread(unread_);
      for (int i = 0; i < count && !resend; ++i) {
        const std::optional<uint8_t> status = FdUpgradeReply(unread_[i], job_.target, uint8_t(Sub::Block));
        if (status && *status != 0) {
          resend = true;
        } else {
          FrameRecord taken;
          ring_.TakeOldest(taken);
        }
      }
      if (resend) pos -= kBlock;
    }
    return true;
  }

  // Takes the unread frames before the oldest answer to a block; true when
  // such an answer is unread. Only that answer ends the wait for a block: a
  // late answer to a start sent again, or another servo's frame on a shared
  // bus, would otherwise pass for it, and the next block would follow before
  // the servo had taken this one.
  bool BlockAnswerUnread() {
    FrameRecord frame;
    while (ring_.PeekUnread(std::span(&frame, 1)) == 1) {
      if (isBlockAnswer_(frame)) return true;
      ring_.TakeOldest(frame);
    }
    return false;
  }

  // One attempt: the status of the step's reply, or nothing when none came.
  std::optional<uint8_t> Ask(Sub sub, const CanFrame& request) {
    ring_.DiscardUnread();
    if (!job_.Send(request)) return std::nullopt;
    for (int i = 0; i < kStepPolls && ring_.UnreadCount() == 0; ++i)
      if (!job_.clock.SleepMs(kStepPollMs, job_.state.stop)) return std::nullopt;
    FrameRecord frame;
    while (ring_.TakeOldest(frame))
      if (const std::optional<uint8_t> status = FdUpgradeReply(frame, job_.target, uint8_t(sub))) return status;
    return std::nullopt;
  }

  std::optional<uint8_t> AskUpToFiveTimes(Sub sub, const CanFrame& request) {
    for (int attempt = 0; attempt < kStepAttempts && !job_.StopRequested(); ++attempt)
      if (std::optional<uint8_t> status = Ask(sub, request)) return status;
    return std::nullopt;
  }

  void CloseTransfer() {
    const std::optional<uint8_t> verified = AskUpToFiveTimes(Sub::Verify, FdUpgradeVerify(job_.target));
    if (verified && *verified != 0) return;
    if (verified) {
      job_.state.progress = kProgressVerified;
      job_.state.success = true;
    }
    if (job_.StopRequested()) return;
    const std::optional<uint8_t> step4 = AskUpToFiveTimes(Sub::Step4, FdUpgradeStep4(job_.target));
    if (step4 && *step4 != 0) return;
    if (step4 && !job_.clock.SleepMs(kStep4PauseMs, job_.state.stop)) return;
    AskUpToFiveTimes(Sub::Step5, FdUpgradeStep5(job_.target));
  }

  TransferJob& job_;
  const FrameWanted isBlockAnswer_ = [target = job_.target](const FrameRecord& frame) {
    return FdUpgradeReply(frame, target, uint8_t(Sub::Block)).has_value();
  };
  TransferLink& ring_;  // this transfer's unread replies
  std::vector<FrameRecord> unread_ = std::vector<FrameRecord>(kRxRingMaxUnread);
};

}  // namespace

void RunRegisterTransfer(TransferJob& job) { RegisterTransfer(job).Run(); }

}  // namespace vornix
