#include "ops/factory.h"

#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "servo/replies.h"

namespace vornix {

FactoryResult RunFactoryExchange(const OpContext& context, FactoryOperation operation, int servo, FactoryCode& code,
                                 OpEvents& events) {
  const bool save = operation == FactoryOperation::Save;
  FactoryResult result;
  result.servoId = servo;
  if (!ServoAddressable(servo, events)) return result;
  FrameBus& bus = context.bus;
  ReceiveState& ring = bus.Receive();
  bus.SendFrame(FactoryPrepare(servo));
  context.Sleep(op_policy::kFactoryPrepareMs);
  bus.SendFrame(FactoryCodeQuery(servo));
  context.Sleep(op_policy::kFactoryCodeMs);
  FrameRecord frame;
  while (ring.TakeOldest(frame)) {
    if (std::optional<FactoryCode> reply = FactoryCodeReply(frame)) {
      code = *reply;
      result.success = true;
    }
  }
  bus.SendFrame(save ? FactorySave(servo, code) : FactoryRestore(servo, code));
  context.Sleep(op_policy::kFactoryDoneMs);
  while (ring.TakeOldest(frame)) {
    if (IsFactoryDoneReply(frame)) {
      result.servoId = frame.id[0];
      result.success = true;
    }
  }
  if (!result.success) {
    events.Status(save ? op_texts::kFactorySaveFailed : op_texts::kFactoryRestoreFailed);
    return result;
  }
  events.Status(save ? op_texts::kFactorySaved : op_texts::kFactoryRestored);
  result.cancelled = !context.Sleep(op_policy::kFactoryRescanPauseMs);
  return result;
}

}  // namespace vornix
