/*
 * Turns frames seen on the bus into state changes and answers for one servo. OnFrame brings the
 * motion up to date, then passes standard frames to OnCommand and others to OnRegister; Reply and
 * ReplyRegister append to the caller's vector through replies_. StreamUntil produces the status
 * frames separately, sampling the motion at each frame's own due time. A caller therefore has to
 * run StreamUntil up to a moment before giving OnFrame a frame of that moment, or overdue samples
 * would show a later motion state.
 */
#include "sim/simulated_servo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/servo_protocol.h"

namespace vornix::sim {
namespace {

constexpr int kSegmentPayload = 6;
constexpr double kCountsPerRadian = 4096.0 / (2.0 * std::numbers::pi);
// The lock frame's bytes 3..4 give the angle's size; E8 09 (2536) is 178
// degrees, 2025 counts.
constexpr double kLockCountsPerUnit = 2025.0 / 2536.0;

// Maps code 0 to low and code full to high in a straight line. For kp, code 819 of 4095 over 0 to
// 500 gives 100.
float MitValue(uint32_t code, uint32_t full, float low, float high) {
  return low + float(code) * (high - low) / float(full);
}

}  // namespace

SimulatedServo::SimulatedServo(const ServoConfig& config, ServoLink link)
    : config_(config),
      link_(link),
      id_(config.id),
      registers_(config.registers),
      factoryRegisters_(config.registers),
      factoryId_(config.factoryId),
      motion_(config_.faults),
      commandUpgrade_(config_, config_.faults),
      blockUpgrade_(config_, config_.faults) {}

const std::vector<uint8_t>* SimulatedServo::Register(uint8_t reg, uint8_t sub) const {
  auto it = registers_.find({reg, sub});
  return it == registers_.end() ? nullptr : &it->second;
}

void SimulatedServo::OnFrame(const CanFrame& frame, int64_t nowUs, std::vector<TimedFrame>& replies) {
  motion_.AdvanceTo(nowUs);
  if (nowUs < silentUntilUs_) return;  // still starting up after a restart
  nowUs_ = nowUs;
  replies_ = &replies;
  const int length = std::min<int>(frame.length, kMaxFrameData);
  if (length > link_.maxFrameData) {
    // A frame this link cannot carry never reaches the servo.
  } else if (frame.format == kStandardFormat) {
    const uint32_t target = frame.Identifier() & 0x7FFu;
    if (target == id_ || target == 0) OnCommand(frame, target == 0);
  } else {
    OnRegister(frame);
  }
  replies_ = nullptr;
}

void SimulatedServo::OnCommand(const CanFrame& frame, bool broadcast) {
  if (frame.length == 0) return;
  // This comes before the broadcast filter and the opcode switch: in MIT mode an 8-byte frame is a
  // setpoint whatever its first byte says, also when sent to ID 0.
  if (OnMitFrame(frame)) return;
  if (broadcast) {
    // Frames for every servo carry no question: answering them at once would
    // only collide on the bus.
    const uint8_t op = frame.data[0];
    if (op != opcode::kAnglePrint && op != opcode::kSimulationMode && op != opcode::kScanEnd) return;
  }
  const uint8_t* d = frame.data.data();
  const int n = frame.length;
  switch (d[0]) {
    case opcode::kDeviceInfo:
      SendDeviceInfo();
      break;
    case opcode::kSetId:
      OnSetId(frame);
      break;
    case opcode::kFactoryPrepare:
      if (n >= 2 && d[1] == 0x01) factoryPrepared_ = true;
      break;
    case opcode::kFactory:
      OnFactory(frame);
      break;
    case opcode::kRestart:
      Restart();
      break;
    case opcode::kSpeed:
      motion_.SetSpeed(n >= 3 ? int16_t(d[1] | d[2] << 8) : 0, nowUs_);
      break;
    case opcode::kAnglePrint:
      if (n < 2) break;
      // The first status frame comes one period after the stream starts, 20000 microseconds at 50
      // Hz. A repeated start leaves a running stream's timing alone, and the lower bound of 1
      // prevents a division by zero.
      if (d[1] != 0 && !streaming_) nextStatusUs_ = nowUs_ + 1000000 / std::max<uint32_t>(1, config_.streamRateHz);
      streaming_ = d[1] != 0;
      break;
    case opcode::kPositionLock:
      OnPositionLock(frame);
      break;
    case opcode::kAngleQuery: {
      if (config_.faults.noAngleReply) break;
      const uint16_t raw = uint16_t(motion_.SignedAngle() * 16);
      Reply({opcode::kAngleReply, uint8_t(raw), uint8_t(raw >> 8), 0, 0, 0, 0, 0});
      break;
    }
    case opcode::kSimulationMode:
      if (n >= 2) simulationMode_ = d[1] != 0;
      break;
    case opcode::kUpgradeStart:
      if (auto r = commandUpgrade_.OnStart(d, n, uint8_t(link_.maxFrameData))) Reply(*r);
      break;
    case opcode::kUpgradeData:
      if (auto r = commandUpgrade_.OnData(d, n)) Reply(*r);
      break;
    case opcode::kUpgradeVerify:
      if (auto r = commandUpgrade_.OnVerify(d, n)) Reply(*r);
      break;
    // Dividing by 8 turns codes into counts: 8192, a quarter turn, locks to 1024.
    case opcode::kJointAngle:
      // 32768 codes per turn.
      if (n >= 3) motion_.LockTo(int(std::lround(int16_t(d[1] | d[2] << 8) / 8.0)));
      break;
    default:
      break;  // unknown opcodes are ignored, as are ScanEnd's
  }
}

// Returns false for a frame it does not take, which OnCommand then reads as an ordinary command.
// Five FF bytes and a last byte from FC up mark a special frame. FC and FD switch the mode and
// need FF in bytes 5 and 6 too; FE and FF carry an angle there.
bool SimulatedServo::OnMitFrame(const CanFrame& frame) {
  if (frame.length != 8) return false;
  const uint8_t* d = frame.data.data();
  const bool special = std::all_of(d, d + 5, [](uint8_t b) { return b == 0xFF; }) && d[7] >= 0xFC;
  if (special) {
    const bool plain = d[5] == 0xFF && d[6] == 0xFF;
    const int16_t code = int16_t(d[5] | d[6] << 8);
    // Filler FF FF reads as code -1, which is -0.125 counts and rounds to 0, so a frame without an
    // angle means zero.
    const int counts = int(std::lround(code * 4096.0 / 32767.0));  // 32767 codes per turn
    switch (d[7]) {
      case 0xFC:
        if (!plain) return false;
        mitMode_ = true;
        break;
      case 0xFD:
        if (!plain) return false;
        mitMode_ = false;
        motion_.SetVelocityCountsPerSecond(0);  // not a speed command: no speed fault applies
        break;
      case 0xFE:
        motion_.SetReading(counts);
        break;
      default:
        motion_.LockTo(counts);
        break;
    }
    return true;
  }
  if (!mitMode_) return false;
  // Position has 16 bits and the other four values 12 each, high bits first, so bytes 3 and 6 are
  // split between two neighbours. With 80 0A in bytes 2 and 3, the velocity code is 0x800 and the
  // A becomes the top of kp.
  const uint32_t p = uint32_t(d[0]) << 8 | d[1];
  const uint32_t v = uint32_t(d[2]) << 4 | d[3] >> 4;
  const uint32_t kp = uint32_t(d[3] & 0x0F) << 8 | d[4];
  const uint32_t kd = uint32_t(d[5]) << 4 | d[6] >> 4;
  const uint32_t t = uint32_t(d[6] & 0x0F) << 8 | d[7];
  mit_.position = MitValue(p, 65535, -12.56637f, 12.56637f);
  mit_.velocity = MitValue(v, 4095, -30.0f, 30.0f);
  mit_.kp = MitValue(kp, 4095, 0.0f, 500.0f);
  mit_.kd = MitValue(kd, 4095, 0.0f, 100.0f);
  mit_.torque = MitValue(t, 4095, -30.0f, 30.0f);
  // A positive kp makes this a position command and the velocity is merely stored; with kp at 0
  // the velocity drives the servo. Position pi becomes 2048 counts. kd and torque are kept for
  // LastMitCommand and do not act on the motion.
  if (mit_.kp > 0)
    motion_.LockTo(int(std::lround(mit_.position * kCountsPerRadian)));
  else
    motion_.SetVelocityCountsPerSecond(mit_.velocity * kCountsPerRadian);
  return true;
}

void SimulatedServo::SendDeviceInfo() {
  std::vector<uint8_t> text(config_.identity.begin(), config_.identity.end());
  if (config_.versionOverride) {
    if (text.size() < 6) text.resize(6, 0);
    std::copy(config_.version.begin(), config_.version.end(), text.begin() + 2);
  }
  // Fourteen bytes of text need 3 segments and are padded to 18; their index bytes are 00, 01 and
  // 82, the top bit marking the last. Empty text still sends one segment of zeros.
  const int segments = std::max<int>(1, int((text.size() + kSegmentPayload - 1) / kSegmentPayload));
  text.resize(size_t(segments) * kSegmentPayload, 0);
  for (int k = 0; k < segments; ++k) {
    std::vector<uint8_t> data{opcode::kDeviceInfo, uint8_t(k | (k == segments - 1 ? 0x80 : 0))};
    data.insert(data.end(), text.begin() + k * kSegmentPayload, text.begin() + (k + 1) * kSegmentPayload);
    Reply(std::move(data));
  }
}

// Changing the ID takes two steps: a 2-byte frame gets the code back, and a frame with that code
// in bytes 2 to 5 makes the change. ID 0 is refused because it addresses every servo, and FF is
// refused too. A wrong code gets no answer.
void SimulatedServo::OnSetId(const CanFrame& frame) {
  const uint8_t* d = frame.data.data();
  if (frame.length == 2) {
    const auto& c = config_.idCode;
    Reply({opcode::kSetId, d[1], c[0], c[1], c[2], c[3]});
  } else if (frame.length >= 6 && std::equal(config_.idCode.begin(), config_.idCode.end(), d + 2) && d[1] != 0 &&
             d[1] != 0xFF) {
    // Answering from the new ID is how the tool learns where the servo went.
    id_ = d[1];
    Reply({opcode::kSetId, id_});
  }
}

// Acts only after kFactoryPrepare. One byte asks for the code, five bytes with the code restore
// the stored ID and registers, and a sixth byte of 01 stores the present ones instead. Success
// uses up the preparation; a wrong code does not. After a restore the answer already carries the
// restored ID.
void SimulatedServo::OnFactory(const CanFrame& frame) {
  if (!factoryPrepared_) return;
  const uint8_t* d = frame.data.data();
  const auto& c = config_.factoryCode;
  if (frame.length == 1) {
    Reply({opcode::kFactory, 0x00, c[0], c[1], c[2], c[3]});
    return;
  }
  if (frame.length < 5 || !std::equal(c.begin(), c.end(), d + 1)) return;
  if (frame.length == 5) {
    id_ = factoryId_;
    registers_ = factoryRegisters_;
  } else if (frame.length == 6 && d[5] == 0x01) {
    factoryId_ = id_;
    factoryRegisters_ = registers_;
  } else {
    return;
  }
  factoryPrepared_ = false;
  Reply({opcode::kFactory, 0x01});
}

void SimulatedServo::OnPositionLock(const CanFrame& frame) {
  if (frame.length < 5) return;
  const uint8_t* d = frame.data.data();
  // Byte 2 is the sign as a 4-bit number (01 forward, 0F backward), bytes 3..4 the size.
  const int nibble = d[2] & 0x0F;
  // Sign 0F with size E8 09 locks to -2025 counts; a sign of 0 locks to 0 whatever the size.
  const int sign = nibble == 0 ? 0 : (nibble < 8 ? 1 : -1);
  const int size = int(std::lround((d[3] | d[4] << 8) * kLockCountsPerUnit));
  motion_.LockTo(sign * size);
}

// ID, registers and simulation mode survive, and no answer is sent. After a restart at 1000000,
// frames are ignored until 1300000.
void SimulatedServo::Restart() {
  silentUntilUs_ = nowUs_ + kRestartSilenceUs;
  streaming_ = false;
  mitMode_ = false;
  factoryPrepared_ = false;
  motion_.Halt();
  commandUpgrade_.Reset();
  blockUpgrade_.Reset();
}

void SimulatedServo::Reply(std::vector<uint8_t> data) {
  // A silent servo still acts on what it receives; just its answers are withheld.
  if (config_.faults.silent) return;
  TimedFrame out;
  out.frame.id[0] = id_;
  out.frame.format = kStandardFormat;
  out.frame.length = uint8_t(std::min<size_t>(data.size(), size_t(link_.maxFrameData)));
  std::copy(data.begin(), data.begin() + out.frame.length, out.frame.data.begin());
  out.fd = out.frame.length > kClassicFrameData;
  out.atUs = nowUs_;
  replies_->push_back(out);
}

void SimulatedServo::ReplyRegister(uint32_t identifier, const std::vector<uint8_t>& data) {
  if (config_.faults.silent) return;
  TimedFrame out;
  for (int i = 0; i < 4; ++i) out.frame.id[i] = uint8_t(identifier >> (8 * i));
  out.frame.format = kExtendedFormat;
  out.frame.length = uint8_t(std::min<size_t>(data.size(), size_t(link_.maxFrameData)));
  std::copy(data.begin(), data.begin() + out.frame.length, out.frame.data.begin());
  out.fd = out.frame.length > kClassicFrameData;
  out.atUs = nowUs_;
  replies_->push_back(out);
}

void SimulatedServo::ReplyUpgradeStatus(uint8_t sub, uint8_t status) {
  RegisterAddress address{uint8_t(id_ & 0x7F), false, reg::kUpgradeReply, sub};
  ReplyRegister(address.Encode(), {status, 0, 0, 0, 0, 0, 0, 0});
}

void SimulatedServo::OnRegister(const CanFrame& frame) {
  RegisterAddress address;
  // The register address has 7 bits for the servo, so IDs 0x01 and 0x81 both answer to 1.
  if (!RegisterAddress::Decode(frame.Identifier(), address) || address.servo != (id_ & 0x7F)) return;
  const uint8_t* d = frame.data.data();
  const int n = frame.length;
  if (!address.write) {
    if (const auto* value = Register(address.reg, address.sub)) ReplyRegister(frame.Identifier(), *value);
    return;
  }
  if (address.reg == reg::kUpgradeControl) {
    if (auto status = blockUpgrade_.OnControl(address.sub, d, n)) ReplyUpgradeStatus(address.sub, *status);
  } else if (address.reg == reg::kUpgradeData) {
    if (auto status = blockUpgrade_.OnData(d, n)) ReplyUpgradeStatus(2, *status);
  } else {
    // Action targets (register 20) are kept like any other register.
    registers_[{address.reg, address.sub}] = std::vector<uint8_t>(d, d + n);
  }
}

CanFrame SimulatedServo::StatusFrame(int64_t atUs) {
  const uint64_t p = motion_.SensorPosition();
  const uint64_t v = uint64_t(motion_.VelocityField()) & 0xFFF;
  const uint64_t i = uint64_t(motion_.CurrentField()) & 0xFFF;
  const uint64_t f = uint64_t(motion_.ForceField()) & 0xFFF;
  const uint64_t status = mitMode_ ? 1 : 0;  // bit 0: in MIT motor mode
  // Goes out low byte first: opcode, status, then four 12-bit fields from bit 16 up. Negative
  // values are cut to 12 bits, so -1 is 0xFFF. The position is not masked here, so it has to stay
  // below 4096 or it would run into the velocity.
  const uint64_t header = opcode::kAnglePrint | status << 8 | p << 16 | v << 28 | i << 40 | f << 52;
  CanFrame frame;
  frame.id[0] = id_;
  frame.format = kStandardFormat;
  for (int k = 0; k < 8; ++k) frame.data[k] = uint8_t(header >> (8 * k));
  // The longer forms carry made-up but lively sensor values.
  const double t = double(atUs) * 1e-6;
  auto put16 = [&](int at, int value) {
    frame.data[at] = uint8_t(value);
    frame.data[at + 1] = uint8_t(value >> 8);
  };
  frame.length = StatusLength();
  if (frame.length == 24) {
    for (int ch = 0; ch < 8; ++ch) put16(8 + 2 * ch, int(std::lround(1000.0 * std::sin(t * (ch + 1)))));
  } else if (frame.length == 32) {
    for (int k = 0; k < 12; ++k) put16(8 + 2 * k, int(std::lround(2000.0 + 1500.0 * std::sin(t * 2.0 + k))));
  }
  return frame;
}

uint8_t SimulatedServo::StatusLength() const {
  if (config_.kind == ServoKind::kChannel && link_.canFd) return 24;
  if (config_.kind == ServoKind::kTactile && link_.canFd) return 32;
  return 8;
}

int64_t SimulatedServo::NextStreamUs() const {
  return streaming_ && !config_.faults.silent ? nextStatusUs_ : INT64_MAX;
}

void SimulatedServo::StreamUntil(int64_t nowUs, std::vector<TimedFrame>& out) {
  if (!streaming_ || config_.faults.silent) return;
  const int64_t period = 1000000 / std::max<uint32_t>(1, config_.streamRateHz);
  // A stream nobody read for a long time has lost its old frames, as a full
  // adapter buffer would.
  constexpr int64_t kKeptBacklogUs = 100000;
  // Skips whole periods so the stream keeps its phase. With a period of 10000, the next frame at 0
  // and now at 250000, the next becomes 150000 and 11 frames follow, the last at 250000.
  if (nowUs - nextStatusUs_ > kKeptBacklogUs)
    nextStatusUs_ += (nowUs - nextStatusUs_ - kKeptBacklogUs) / period * period;
  while (nextStatusUs_ <= nowUs) {
    motion_.AdvanceTo(nextStatusUs_);
    TimedFrame tf;
    tf.frame = StatusFrame(nextStatusUs_);
    tf.fd = tf.frame.length > kClassicFrameData;
    tf.atUs = nextStatusUs_;
    out.push_back(tf);
    nextStatusUs_ += period;
  }
}

}  // namespace vornix::sim
