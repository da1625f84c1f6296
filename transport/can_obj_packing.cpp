#include "transport/can_obj_packing.h"

#include <algorithm>
#include <cstring>

namespace vornix {

controlcan::VCI_CAN_OBJ PackCanObj(const CanFrame& frame) {
  controlcan::VCI_CAN_OBJ record{};
  record.ID = frame.Identifier();
  record.SendType = 1;
  record.RemoteFlag = 0;
  record.ExternFlag = frame.format;
  record.DataLen = std::min<uint8_t>(frame.length, kClassicFrameData);
  std::memcpy(record.Data, frame.data.data(), record.DataLen);
  return record;
}

void UnpackCanObj(const controlcan::VCI_CAN_OBJ& record, CanFrame& buffer) {
  for (int i = 0; i < 4; ++i) buffer.id[i] = uint8_t(record.ID >> (8 * i));
  buffer.format = record.ExternFlag ? kExtendedFormat : kStandardFormat;
  buffer.length = std::min<uint8_t>(record.DataLen, kClassicFrameData);
  std::memcpy(buffer.data.data(), record.Data, buffer.length);
}

}  // namespace vornix
