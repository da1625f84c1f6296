#include "ops/id_change.h"

#include <cstdio>

#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/commands.h"

namespace vornix {

bool IsAcceptableNewId(int id) { return id >= 1 && id <= 254; }

IdChangeResult ChangeServoId(const OpContext& context, int servo, int newId, OpEvents& events) {
  IdChangeResult result;
  result.servoId = servo;
  FrameBus& bus = context.bus;
  ReceiveState& ring = bus.Receive();
  ring.SetRxSeen(0);
  if (!IsAcceptableNewId(newId)) {
    result.refused = true;
    events.Message(op_texts::kBadNewId);
    return result;
  }
  if (!ServoAddressable(servo, events)) {
    result.refused = true;
    return result;
  }
  bus.SendFrame(SetIdRequest(servo, newId));
  context.Sleep(op_policy::kIdChangeAnswerMs);
  // The servo's answer carries the code to send back; whatever came last is used.
  const LastRxFrame answer = ring.CopyLast();
  bus.SendFrame(SetIdConfirm(servo, newId, {answer.data[2], answer.data[3], answer.data[4], answer.data[5]}));
  context.Sleep(op_policy::kIdChangeAnswerMs);
  if (ring.RxSeen()) {
    const LastRxFrame moved = ring.CopyLast();  // the servo now answers under its new ID
    ring.SetRxSeen(0);
    CanFrame query = DeviceInfoQuery(moved.id[0]);
    query.id[1] = moved.id[1];
    bus.SendFrame(query);
    context.Sleep(op_policy::kIdChangeAnswerMs);
    const LastRxFrame info = ring.CopyLast();
    if (ring.RxSeen() && info.length > 0 && info.data[0] == opcode::kDeviceInfo) {
      result.confirmed = true;
      result.servoId = info.id[0];
      char text[16];
      std::snprintf(text, sizeof text, "%02x.%02x.%02x.%02x", info.data[4], info.data[5], info.data[6], info.data[7]);
      result.versionText = text;
      ring.SetRxSeen(0);
    }
  }
  if (result.confirmed) events.Status(op_texts::kIdChanged);
  return result;
}

}  // namespace vornix
