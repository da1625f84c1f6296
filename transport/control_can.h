#pragma once
// The ControlCAN library ("CAN-II"), looked up by function name. Every call
// names device type 4, device index 0 and, where taken, channel 0.

#include <cstdint>

namespace vornix::controlcan {

inline constexpr uint32_t kDeviceType = 4;
inline constexpr uint32_t kDeviceIndex = 0;
inline constexpr uint32_t kChannel = 0;
inline constexpr int32_t kError = -1;  // Transmit and Receive

struct VCI_INIT_CONFIG {
  uint32_t AccCode;
  uint32_t AccMask;
  uint32_t Reserved;
  uint8_t Filter;
  uint8_t Timing0;
  uint8_t Timing1;
  uint8_t Mode;
};
static_assert(sizeof(VCI_INIT_CONFIG) == 16);

struct VCI_CAN_OBJ {
  uint32_t ID;
  uint32_t TimeStamp;
  uint8_t TimeFlag;
  uint8_t SendType;
  uint8_t RemoteFlag;
  uint8_t ExternFlag;
  uint8_t DataLen;
  uint8_t Data[8];
  uint8_t Reserved[3];
};
static_assert(sizeof(VCI_CAN_OBJ) == 24);

// The initialisation record this program passes: everything accepted, 1 Mbit/s
// (timing 0x00, 0x14), normal mode. "GCAN-II-C" uses filter 0 instead of 2.
inline VCI_INIT_CONFIG InitRecord(uint8_t filter) {
  VCI_INIT_CONFIG config{};
  config.AccCode = 0;
  config.AccMask = 0xFFE00000;
  config.Filter = filter;
  config.Timing0 = 0x00;
  config.Timing1 = 0x14;
  config.Mode = 0;
  return config;
}

class ControlCan {
 public:
  virtual ~ControlCan() = default;
  virtual uint32_t VCI_OpenDevice(uint32_t type, uint32_t index, uint32_t reserved) = 0;  // 1 = opened
  virtual uint32_t VCI_CloseDevice(uint32_t type, uint32_t index) = 0;                    // 1 = closed
  virtual uint32_t VCI_InitCAN(uint32_t type, uint32_t index, uint32_t channel, VCI_INIT_CONFIG* config) = 0;
  virtual uint32_t VCI_ResetCAN(uint32_t type, uint32_t index, uint32_t channel) = 0;
  virtual uint32_t VCI_ClearBuffer(uint32_t type, uint32_t index, uint32_t channel) = 0;
  virtual uint32_t VCI_StartCAN(uint32_t type, uint32_t index, uint32_t channel) = 0;
  virtual int32_t VCI_Transmit(uint32_t type, uint32_t index, uint32_t channel, VCI_CAN_OBJ* frames,
                               uint32_t count) = 0;  // -1 = failure
  virtual int32_t VCI_Receive(uint32_t type, uint32_t index, uint32_t channel, VCI_CAN_OBJ* frames, uint32_t count,
                              int32_t waitMs) = 0;  // 1 = a frame was read, -1 = error
};

}  // namespace vornix::controlcan
