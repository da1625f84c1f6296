#include "transport/control_can_link.h"

#include "transport/can_obj_packing.h"

namespace vornix {

using namespace controlcan;

uint8_t ControlCanLink::Connect(const ConnectRequest&) {
  const uint8_t opened = uint8_t(library_.VCI_OpenDevice(kDeviceType, kDeviceIndex, 0));
  if (opened != 1)
    return Failed(opened == 0 ? kConnectRefused : kConnectFailed,
                  "设备打开失败（VCI_OpenDevice 返回 " + std::to_string(opened) + "）：请检查适配器是否插好、是否被其他程序占用");
  VCI_INIT_CONFIG config = InitRecord(2);
  if (library_.VCI_InitCAN(kDeviceType, kDeviceIndex, kChannel, &config) != 1) {
    // The channel was never started: not a connection.
    library_.VCI_CloseDevice(kDeviceType, kDeviceIndex);
    return Failed(kConnectUnusable, "通道初始化失败（VCI_InitCAN）");
  }
  library_.VCI_ResetCAN(kDeviceType, kDeviceIndex, kChannel);
  library_.VCI_ClearBuffer(kDeviceType, kDeviceIndex, kChannel);
  library_.VCI_StartCAN(kDeviceType, kDeviceIndex, kChannel);
  return kConnectOk;
}

bool ControlCanLink::Close(bool) {
  auto noSenders = LockOutSenders();
  return uint8_t(library_.VCI_CloseDevice(kDeviceType, kDeviceIndex)) == 1;
}

int ControlCanLink::Transmit(const CanFrame& frame) {
  VCI_CAN_OBJ record = PackCanObj(frame);
  return library_.VCI_Transmit(kDeviceType, kDeviceIndex, kChannel, &record, 1) == kError ? kError : 0;
}

int ControlCanLink::Receive(CanFrame& buffer) {
  VCI_CAN_OBJ record{};
  const int32_t result = library_.VCI_Receive(kDeviceType, kDeviceIndex, kChannel, &record, 1, ReceiveCallWaitMs());
  NoteReceiveCallWaited(result != kError);
  if (result != 1) return 0;
  UnpackCanObj(record, buffer);
  return 1;
}

}  // namespace vornix
