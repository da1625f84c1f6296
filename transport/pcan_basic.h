#pragma once
// The PCAN-Basic library as this program uses it. Its functions are imported
// by ordinal, so they are named here by role, each with its ordinal. Every
// call names channel 0x51, the first PCAN USB channel.

#include <cstdint>

namespace vornix::pcan {

inline constexpr uint16_t kUsbChannel1 = 0x51;
inline constexpr uint16_t kBitrate1M = 0x0014;  // classic initialisation bit-rate code
inline constexpr uint32_t kOk = 0;              // every call: 0 = success

// Message type bits.
inline constexpr uint8_t kTypeExtended = 0x02;
inline constexpr uint8_t kTypeFdStandard = 0x0C;  // FD frame with bit-rate switch, 11-bit
inline constexpr uint8_t kTypeFdExtended = 0x0E;  // the same, 29-bit

struct ClassicMessage {
  uint32_t id;
  uint8_t type;
  uint8_t lengthCode;
  uint8_t data[8];
};
static_assert(sizeof(ClassicMessage) == 16);

struct FdMessage {
  uint32_t id;
  uint8_t type;
  uint8_t lengthCode;  // 0..15, CAN FD table
  uint8_t data[64];
};
static_assert(sizeof(FdMessage) == 72);

struct TimeStamp {  // of a classic read; not used
  uint32_t millis;
  uint16_t millisOverflow;
  uint16_t micros;
};
static_assert(sizeof(TimeStamp) == 8);

class PcanBasic {
 public:
  virtual ~PcanBasic() = default;
  // Ordinal 1: channel, bit-rate code, then 0, 0, 0.
  virtual uint32_t InitializeClassic(uint16_t channel, uint16_t bitrate, uint8_t hwType, uint32_t ioPort,
                                     uint16_t interrupt) = 0;
  // Ordinal 11: channel, bit-timing text.
  virtual uint32_t InitializeFd(uint16_t channel, const char* bitTiming) = 0;
  // Ordinal 3: called once right after a successful initialisation; its result is not used.
  virtual uint32_t AfterInitialize(uint16_t channel) = 0;
  // Ordinal 2.
  virtual uint32_t Uninitialize(uint16_t channel) = 0;
  // Ordinal 6 and 13: 0 = sent.
  virtual uint32_t Write(uint16_t channel, ClassicMessage* message) = 0;
  virtual uint32_t WriteFd(uint16_t channel, FdMessage* message) = 0;
  // Ordinal 5 and 12: 0 = a frame was read.
  virtual uint32_t Read(uint16_t channel, ClassicMessage* message, TimeStamp* timeStamp) = 0;
  virtual uint32_t ReadFd(uint16_t channel, FdMessage* message, uint64_t* timeStamp) = 0;
};

}  // namespace vornix::pcan
