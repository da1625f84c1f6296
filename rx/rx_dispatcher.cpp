#include "rx/rx_dispatcher.h"

#include "rx/status_reply.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "telemetry/telemetry_publisher.h"
#include "transport/receive_state.h"

namespace vornix {

RxDispatcher::RxDispatcher(ReceiveState& ring, const TelemetryPublisher& telemetry, IdentityTextTable& texts,
                           ServoListing& listing)
    : ring_(ring), telemetry_(telemetry), texts_(texts), listing_(listing) {}

void RxDispatcher::OnRxNotify(const RxDispatchInputs& inputs) {
  if (inputs.sequenceReadsRing) return;  // its answers are the sequence's, identity replies too
  // Under a flood the ring refills as fast as it is read, and the window must
  // get its turn: the frames that come meanwhile have a notification of their own.
  const int unread = ring_.UnreadCount();
  IdentityPass(unread);
  if (inputs.anglePrinting) {
    StreamSelectedServo(inputs, unread);
  } else if (inputs.ringFree) {
    PublishAllStatus(unread);
  }
  telemetry_.Send(records_);
}

void RxDispatcher::IdentityPass(int unread) {
  // Only the identity replies are copied out of the ring, not the whole of it.
  const int count = ring_.PeekUnread(identityReplies_, IsDeviceInfoReply, unread);
  for (int i = 0; i < count; ++i) HandleDeviceInfoReply(identityReplies_[i], assembly_, flags_, texts_, listing_);
}

void RxDispatcher::StreamSelectedServo(const RxDispatchInputs& inputs, int unread) {
  FrameRecord frame;
  for (int left = unread; left > 0 && ring_.TakeOldest(frame); --left) {
    if (frame.id[0] != inputs.selectedServoId || frame.length < 1 || frame.data[0] != opcode::kAnglePrint) continue;
    const DecodedStatus status = DecodeStatusReply(frame);
    Publish(RecordKind::Info, inputs.selectedServoId, status.values.View());
    if (status_ && status.kind == StatusRecordKind::Info) status_->OnStatus(inputs.selectedServoId, status.header);
    // The rotation test judges the servo's position, "P", for every kind of status frame.
    if (!inputs.plotJugglerOnly && rotation_ && rotation_->OneKeyTestRunning()) rotation_->Step(status.header.position);
  }
}

void RxDispatcher::PublishAllStatus(int unread) {
  FrameRecord frame;
  for (int left = unread; left > 0 && ring_.TakeOldest(frame); --left) {
    if (!IsStatusReply(frame)) continue;
    const DecodedStatus status = DecodeStatusReply(frame);
    const RecordKind kind = status.kind == StatusRecordKind::Info ? RecordKind::Info : RecordKind::Cmd;
    Publish(kind, frame.id[0], status.values.View());
    if (status_ && kind == RecordKind::Info) status_->OnStatus(frame.id[0], status.header);
  }
}

void RxDispatcher::Publish(RecordKind kind, int servoId, std::span<const TelemetryValue> values) {
  if (telemetry_.HasSocket()) records_.Add(kind, servoId, values);
}

}  // namespace vornix
