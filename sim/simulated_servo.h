#pragma once
// One simulated joint servo as it behaves on its bus: it acts on the command
// and register frames addressed to it (or to everyone), answers them, and
// streams its status while angle printing is on. Not thread-safe: the bus that
// owns it serialises every call.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "sim/block_upgrade_receiver.h"
#include "sim/command_upgrade_receiver.h"
#include "sim/motion_model.h"
#include "sim/servo_config.h"
#include "transport/frame.h"

namespace vornix::sim {

// A frame a servo puts on the bus, and when it is ready to go.
struct TimedFrame {
  CanFrame frame;
  bool fd = false;
  int64_t atUs = 0;
};

// What the servo's link carries.
struct ServoLink {
  int maxFrameData = kClassicFrameData;  // 8 on classic CAN, 64 on CAN FD and RS-485
  bool canFd = false;                    // the long status forms need CAN FD
};

struct MitCommand {
  float position = 0, velocity = 0, kp = 0, kd = 0, torque = 0;
};

class SimulatedServo {
 public:
  static constexpr int64_t kRestartSilenceUs = 300000;

  SimulatedServo(const ServoConfig& config, ServoLink link);
  SimulatedServo(const SimulatedServo&) = delete;
  SimulatedServo& operator=(const SimulatedServo&) = delete;

  void SetLink(ServoLink link) { link_ = link; }

  // Acts on one frame seen on the bus at `nowUs`; its answers go to `replies`.
  void OnFrame(const CanFrame& frame, int64_t nowUs, std::vector<TimedFrame>& replies);
  // Status frames of the stream that fall due up to `nowUs`, oldest first.
  void StreamUntil(int64_t nowUs, std::vector<TimedFrame>& out);
  // When its next status frame falls due; INT64_MAX while it streams nothing.
  int64_t NextStreamUs() const;
  // The data length of its status frames on the present link: 8, or 24 and 32
  // for the channel and tactile forms on CAN FD.
  uint8_t StatusLength() const;

  uint8_t Id() const { return id_; }
  const ServoConfig& Config() const { return config_; }
  bool Streaming() const { return streaming_; }
  bool InMitMode() const { return mitMode_; }
  bool InSimulationMode() const { return simulationMode_; }
  const MitCommand& LastMitCommand() const { return mit_; }
  const MotionModel& Motion() const { return motion_; }
  const std::vector<uint8_t>* Register(uint8_t reg, uint8_t sub) const;
  const CommandUpgradeReceiver& CommandUpgrade() const { return commandUpgrade_; }
  const BlockUpgradeReceiver& BlockUpgrade() const { return blockUpgrade_; }

 private:
  using Registers = std::map<std::pair<uint8_t, uint8_t>, std::vector<uint8_t>>;

  void OnCommand(const CanFrame& frame, bool broadcast);
  bool OnMitFrame(const CanFrame& frame);
  void OnRegister(const CanFrame& frame);
  void SendDeviceInfo();
  void OnSetId(const CanFrame& frame);
  void OnFactory(const CanFrame& frame);
  void OnPositionLock(const CanFrame& frame);
  void Restart();
  void Reply(std::vector<uint8_t> data);
  void ReplyRegister(uint32_t identifier, const std::vector<uint8_t>& data);
  void ReplyUpgradeStatus(uint8_t sub, uint8_t status);
  CanFrame StatusFrame(int64_t atUs);

  ServoConfig config_;
  ServoLink link_;
  uint8_t id_;
  Registers registers_;
  Registers factoryRegisters_;
  uint8_t factoryId_;
  MotionModel motion_;
  CommandUpgradeReceiver commandUpgrade_;
  BlockUpgradeReceiver blockUpgrade_;
  bool factoryPrepared_ = false;
  bool streaming_ = false;
  int64_t nextStatusUs_ = 0;
  int64_t silentUntilUs_ = 0;
  bool mitMode_ = false;
  MitCommand mit_;
  bool simulationMode_ = false;
  // Valid during one OnFrame call.
  int64_t nowUs_ = 0;
  std::vector<TimedFrame>* replies_ = nullptr;
};

}  // namespace vornix::sim
