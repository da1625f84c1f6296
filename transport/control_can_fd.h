#pragma once
// The ControlCANFD library ("USB-CANFD"), imported by ordinal: named here by
// role, each with its ordinal. The device is type 41, index 0; its channel 0 is used.

#include <cstdint>

namespace vornix::canfd {

inline constexpr uint32_t kDeviceType = 41;
inline constexpr uint32_t kDeviceIndex = 0;
inline constexpr uint32_t kChannel = 0;
inline constexpr uint32_t kExtendedBit = 1u << 31;
inline constexpr uint32_t kIdFlagBits = 7u << 29;  // flag bits of a received identifier
inline constexpr char kNominalRateProperty[] = "0/canfd_abit_baud_rate";
inline constexpr char kDataRateProperty[] = "0/canfd_dbit_baud_rate";

using DeviceHandle = void*;   // null = failure
using ChannelHandle = void*;  // null = failure

// The device's property interface; its first function sets one property from
// two 8-bit texts and returns 1 on success.
class PropertyInterface {
 public:
  virtual int SetValue(const char* path, const char* value) = 0;

 protected:
  ~PropertyInterface() = default;
};

struct ChannelRecord {
  uint32_t words[8];
};
static_assert(sizeof(ChannelRecord) == 32);
// 1, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0.
inline constexpr ChannelRecord kChannelRecord = {{1, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0}};

struct ClassicTransmitRecord {
  uint32_t id;  // bit 31 for an extended frame
  uint8_t length;
  uint8_t zero[3];
  uint8_t data[8];
  uint32_t transmitType;
};
static_assert(sizeof(ClassicTransmitRecord) == 20);

struct FdTransmitRecord {
  uint32_t id;
  uint8_t lengthCode;
  uint8_t flags;  // always 1
  uint8_t zero[2];
  uint8_t data[64];
  uint32_t transmitType;
};
static_assert(sizeof(FdTransmitRecord) == 76);

// Received records: identifier, a length byte at offset 4 taken as a byte
// count, data from offset 8, then a time stamp that is not used.
struct ClassicReceiveRecord {
  uint32_t id;
  uint8_t length;
  uint8_t reserved[3];
  uint8_t data[8];
  uint64_t timeStamp;
};
static_assert(sizeof(ClassicReceiveRecord) == 24);

struct FdReceiveRecord {
  uint32_t id;
  uint8_t length;
  uint8_t flags;
  uint8_t reserved[2];
  uint8_t data[64];
  uint64_t timeStamp;
};
static_assert(sizeof(FdReceiveRecord) == 80);

class ControlCanFd {
 public:
  virtual ~ControlCanFd() = default;
  virtual DeviceHandle OpenDevice(uint32_t type, uint32_t index, uint32_t reserved) = 0;                  // ordinal 1
  virtual uint32_t CloseDevice(DeviceHandle device) = 0;                                                  // ordinal 2
  virtual PropertyInterface* GetProperty(DeviceHandle device) = 0;                                        // ordinal 16
  virtual uint32_t ReleaseProperty(PropertyInterface* property) = 0;                                      // ordinal 17
  virtual ChannelHandle InitCan(DeviceHandle device, uint32_t channel, const ChannelRecord* record) = 0;  // 5
  virtual uint32_t ClearFilter(ChannelHandle channel) = 0;                       // ordinal 38, 1 = success
  virtual uint32_t SetFilterMode(ChannelHandle channel, uint32_t extended) = 0;  // ordinal 40
  virtual uint32_t SetFilterStart(ChannelHandle channel, uint32_t id) = 0;       // ordinal 41
  virtual uint32_t SetFilterEnd(ChannelHandle channel, uint32_t id) = 0;         // ordinal 42
  virtual uint32_t AckFilter(ChannelHandle channel) = 0;                         // ordinal 39
  virtual uint32_t StartCan(ChannelHandle channel) = 0;                          // ordinal 6, non-zero = success
  virtual uint32_t Transmit(ChannelHandle channel, ClassicTransmitRecord* records, uint32_t count) = 0;  // 12
  virtual uint32_t TransmitFd(ChannelHandle channel, FdTransmitRecord* records, uint32_t count) = 0;     // 14
  // Ordinals 13 and 15: the number of records read; 0 = none.
  virtual uint32_t Receive(ChannelHandle channel, ClassicReceiveRecord* records, uint32_t count, int32_t waitMs) = 0;
  virtual uint32_t ReceiveFd(ChannelHandle channel, FdReceiveRecord* records, uint32_t count, int32_t waitMs) = 0;
};

}  // namespace vornix::canfd
