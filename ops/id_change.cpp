#include "ops/id_change.h"

#include <cstdio>

#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/commands.h"

namespace vornix {

namespace {

// A command-frame answer under the identifier `servo`.
bool FromServo(const LastRxFrame& frame, int servo) {
  return frame.format == kStandardFormat && frame.id[0] == servo && frame.id[1] == 0;
}

}  // namespace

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
  // From here only a frame that arrives after the confirmation counts: the
  // first answer's seen flag once made a lost confirmation look received.
  ring.SetRxSeen(0);
  bus.SendFrame(SetIdConfirm(servo, newId, {answer.data[2], answer.data[3], answer.data[4], answer.data[5]}));
  context.Sleep(op_policy::kIdChangeAnswerMs);
  if (ring.RxSeen() && FromServo(ring.CopyLast(), newId)) {  // the servo now answers under its new ID
    ring.SetRxSeen(0);
    bus.SendFrame(DeviceInfoQuery(newId));
    context.Sleep(op_policy::kIdChangeAnswerMs);
    const LastRxFrame info = ring.CopyLast();
    if (ring.RxSeen() && FromServo(info, newId) && info.length > 0 && info.data[0] == opcode::kDeviceInfo) {
      result.confirmed = true;
      result.servoId = newId;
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
