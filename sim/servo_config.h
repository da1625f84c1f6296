#pragma once
// How one simulated servo is set up: who it is, what it streams, and the
// faults it is told to show.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vornix::sim {

// The status frame a servo streams: the 8-byte header only, or (over CAN FD
// links) the 24-byte channel form or the 32-byte tactile-sensor form.
enum class ServoKind { kPlain, kChannel, kTactile };

struct ServoFaults {
  double dropShare = 0;   // share of the servo's frames that never reach the bus, 0..1
  double delayShare = 0;  // share sent late by delayUs
  uint32_t delayUs = 20000;
  double duplicateShare = 0;      // share sent twice
  int startBusyCount = 0;         // first upgrade starts answered busy (1 classic, 4 register-frame)
  int startRefuseStatus = 0;      // register-frame start refused with this status (1..3), 0 = accepted
  bool wrongVerifyCrc = false;    // the verification answer carries a wrong CRC (register-frame: status 1)
  bool hardwareRefusal = false;   // right CRC, verification refused for the hardware version
  int refuseBlockOnce = -1;       // register-frame block index refused the first time it arrives
  uint32_t silentAfterBytes = 0;  // once it holds this many image bytes, data goes unanswered (0: never)
  bool reversed = false;          // turns the other way from the one commanded
  uint32_t sensorDistortion = 0;  // non-linear position sensor: error amplitude in counts
  // Which way of turning the distortion shows in: 0 both, 1 forward only, 2 reverse only.
  int sensorDistortionDirection = 0;
  int lockOffset = 0;             // position lock settles this many counts off its target
  int lockOffsetPlus = 0;         // ... and this many more off a positive target
  int lockOffsetMinus = 0;        // ... or a negative one
  bool ignoreStop = false;        // a zero speed is not obeyed: it turns on
  uint32_t coastMs = 0;           // after a stop it keeps its speed this long
  bool noAngleReply = false;      // the angle query goes unanswered
  bool noMotion = false;          // speed commands are not obeyed: it never turns
  bool silent = false;            // sends nothing at all

  bool operator==(const ServoFaults&) const = default;
};

struct ServoConfig {
  uint8_t id = 1;
  uint8_t factoryId = 1;
  std::string identity;          // at most 60 bytes (ten 6-byte segments)
  bool versionOverride = false;  // identity bytes 2..5 replaced by `version`
  std::array<uint8_t, 4> version{};
  std::array<uint8_t, 4> idCode{0x5A, 0x17, 0x3C, 0x96};
  std::array<uint8_t, 4> factoryCode{0xC3, 0x81, 0x7E, 0x24};
  ServoKind kind = ServoKind::kPlain;
  uint32_t streamRateHz = 1000;
  uint8_t chunkLimit = 64;  // largest UpgradeData frame it takes (8 on classic links)
  uint32_t maxImageSize = 1u << 20;
  uint32_t seed = 1;  // for the fault shares, so a run can be repeated
  std::map<std::pair<uint8_t, uint8_t>, std::vector<uint8_t>> registers;  // (register, sub) -> bytes
  ServoFaults faults;

  bool operator==(const ServoConfig&) const = default;
};

}  // namespace vornix::sim
