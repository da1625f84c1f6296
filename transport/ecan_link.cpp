#include "transport/ecan_link.h"

#include "transport/can_obj_packing.h"

namespace vornix {

using namespace controlcan;

uint8_t ECanLink::Connect(const ConnectRequest&) {
  const uint8_t opened = uint8_t(library_.OpenDevice(kDeviceType, kDeviceIndex, 0));
  if (opened != 1)
    return Failed(opened == 0 ? kConnectRefused : kConnectFailed,
                  "设备打开失败（OpenDevice 返回 " + std::to_string(opened) + "）：请检查适配器是否插好、是否被其他程序占用");
  VCI_INIT_CONFIG config = InitRecord(ecan::kInitFilter);
  if (library_.InitCAN(kDeviceType, kDeviceIndex, kChannel, &config) != 1) {
    // The channel was never started: not a connection.
    library_.CloseDevice(kDeviceType, kDeviceIndex);
    return Failed(kConnectUnusable, "通道初始化失败（InitCAN）");
  }
  library_.ResetCAN(kDeviceType, kDeviceIndex, kChannel);
  library_.ClearBuffer(kDeviceType, kDeviceIndex, kChannel);
  library_.StartCAN(kDeviceType, kDeviceIndex, kChannel);
  return kConnectOk;
}

bool ECanLink::Close(bool) {
  auto noSenders = LockOutSenders();
  return uint8_t(library_.CloseDevice(kDeviceType, kDeviceIndex)) == 1;
}

int ECanLink::Transmit(const CanFrame& frame) {
  VCI_CAN_OBJ record = PackCanObj(frame);
  // 1 is sent; any other result is passed on, so 0 also counts as sent.
  const int32_t result = library_.Transmit(kDeviceType, kDeviceIndex, kChannel, &record, 1);
  return result == 1 ? 0 : result;
}

int ECanLink::Receive(CanFrame& buffer) {
  VCI_CAN_OBJ record{};
  const int32_t result = library_.Receive(kDeviceType, kDeviceIndex, kChannel, &record, 1, ReceiveCallWaitMs());
  NoteReceiveCallWaited(result != kError);
  if (result != 1) return 0;
  UnpackCanObj(record, buffer);
  return 1;
}

}  // namespace vornix
