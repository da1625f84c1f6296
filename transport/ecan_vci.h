#pragma once
// The ECanVci library ("GCAN-II-C"), imported by name: the calls and records
// of ControlCAN under other names. Its initialisation record has filter 0, and
// its Transmit returns 1 when the frame was sent.

#include <cstdint>

#include "transport/control_can.h"

namespace vornix::ecan {

using controlcan::VCI_CAN_OBJ;
using controlcan::VCI_INIT_CONFIG;
inline constexpr uint8_t kInitFilter = 0;

class ECanVci {
 public:
  virtual ~ECanVci() = default;
  virtual uint32_t OpenDevice(uint32_t type, uint32_t index, uint32_t reserved) = 0;
  virtual uint32_t CloseDevice(uint32_t type, uint32_t index) = 0;
  virtual uint32_t InitCAN(uint32_t type, uint32_t index, uint32_t channel, VCI_INIT_CONFIG* config) = 0;
  virtual uint32_t ResetCAN(uint32_t type, uint32_t index, uint32_t channel) = 0;
  virtual uint32_t ClearBuffer(uint32_t type, uint32_t index, uint32_t channel) = 0;
  virtual uint32_t StartCAN(uint32_t type, uint32_t index, uint32_t channel) = 0;
  virtual int32_t Transmit(uint32_t type, uint32_t index, uint32_t channel, VCI_CAN_OBJ* frames, uint32_t count) = 0;
  virtual int32_t Receive(uint32_t type, uint32_t index, uint32_t channel, VCI_CAN_OBJ* frames, uint32_t count,
                          int32_t waitMs) = 0;
};

}  // namespace vornix::ecan
