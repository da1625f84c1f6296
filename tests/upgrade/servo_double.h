#pragma once
// A bench servo behind a FrameAdapter: every frame the transfer sends reaches
// the servo at once, and its answers are stored in the ring before SendFrame
// returns, as if the bus had no delay. A test may alter, drop or duplicate
// the answers on their way back.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/simulated_servo.h"
#include "transport/frame_adapter.h"
#include "transport/frame_bus.h"

namespace vornix {

class ServoDouble : public FrameAdapter {
 public:
  // Answers on their way to the tool: the frames that arrive instead.
  using AnswerFilter = std::function<std::vector<CanFrame>(const CanFrame& answer)>;

  ServoDouble(FrameBus& bus, sim::ServoConfig config) : bus_(bus), config_(std::move(config)) {
    servo_ = std::make_unique<sim::SimulatedServo>(config_, sim::ServoLink{kMaxFrameData, true});
  }

  bool AdapterTransmit(const CanFrame& frame) override {
    std::vector<CanFrame> arriving;
    {
      std::lock_guard lock(guard_);
      if (sent_.size() >= takeAtMost_) {
        ++refused_;
        return false;
      }
      sent_.push_back(frame);
      std::vector<sim::TimedFrame> answers;
      nowUs_ += 1000;
      servo_->OnFrame(frame, nowUs_, answers);
      for (const sim::TimedFrame& answer : answers) {
        if (!filter_) {
          arriving.push_back(answer.frame);
          continue;
        }
        for (const CanFrame& f : filter_(answer.frame)) arriving.push_back(f);
      }
    }
    for (const CanFrame& f : arriving) bus_.StoreReceived(f);
    return true;
  }

  void SetFilter(AnswerFilter filter) {
    std::lock_guard lock(guard_);
    filter_ = std::move(filter);
  }
  // The adapter takes this many frames, then refuses every one (queue full, bus off).
  void TakeAtMost(size_t frames) {
    std::lock_guard lock(guard_);
    takeAtMost_ = frames;
  }
  // How often a frame was offered after the adapter began to refuse.
  int Refused() {
    std::lock_guard lock(guard_);
    return refused_;
  }
  std::vector<CanFrame> Sent() {
    std::lock_guard lock(guard_);
    return sent_;
  }
  std::vector<uint8_t> CommandImage() {
    std::lock_guard lock(guard_);
    return servo_->CommandUpgrade().Image();
  }
  std::vector<uint8_t> BlockImage() {
    std::lock_guard lock(guard_);
    return servo_->BlockUpgrade().Image();
  }

 private:
  FrameBus& bus_;
  sim::ServoConfig config_;
  std::unique_ptr<sim::SimulatedServo> servo_;
  std::mutex guard_;
  int64_t nowUs_ = 1000;
  std::vector<CanFrame> sent_;
  AnswerFilter filter_;
  size_t takeAtMost_ = SIZE_MAX;
  int refused_ = 0;
};

}  // namespace vornix
