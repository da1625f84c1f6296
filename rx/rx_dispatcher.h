#pragma once
// The receive dispatcher: on every "frames may be waiting" notification it
// hands identity replies to the identity decoder, and turns status replies
// into telemetry records.

#include <vector>

#include "rx/device_info_reply.h"
#include "rx/rotation_step.h"
#include "rx/status_sink.h"
#include "telemetry/telemetry_batch.h"
#include "transport/receive_state.h"

namespace vornix {

class TelemetryPublisher;

// What the window decides once per call, before the loop.
struct RxDispatchInputs {
  bool anglePrinting = false;      // streaming mode for the selected servo
  int selectedServoId = 0;         // the integer bound to the servo-ID box
  bool ringFree = false;           // connected, and no firmware transfer reads the ring
  bool plotJugglerOnly = false;    // "仅plotjuggler": the rotation test is skipped
  bool sequenceReadsRing = false;  // a sequence waits for its answers there: the ring is left alone
};

class RxDispatcher {
 public:
  RxDispatcher(ReceiveState& ring, const TelemetryPublisher& telemetry, IdentityTextTable& texts,
               ServoListing& listing);

  // Optional: fed while a one-key test runs.
  void SetRotationTest(RotationStepSink* sink) { rotation_ = sink; }
  // Optional: gets the header of every status frame published as an info record.
  void SetStatusSink(StatusSink* sink) { status_ = sink; }

  // Every step works on the frames unread as the call begins; those that come
  // meanwhile wait for the next call, so none is taken unseen by the first step:
  // 1. identity pass over those frames, without taking them;
  // 2. streaming mode: takes them, publishes EE frames of the selected servo;
  // 3. general mode, only while the ring is free (otherwise it belongs to
  //    the upgrade worker and is left alone): takes them, publishes status
  //    replies of any servo.
  // The call's records leave together as it ends, each a datagram of its own.
  void OnRxNotify(const RxDispatchInputs& inputs);

  DeviceInfoAssembly& Assembly() { return assembly_; }
  DeviceInfoFlags& Flags() { return flags_; }

 private:
  void IdentityPass(int unread);
  void StreamSelectedServo(const RxDispatchInputs& inputs, int unread);
  void PublishAllStatus(int unread);
  void Publish(RecordKind kind, int servoId, std::span<const TelemetryValue> values);

  ReceiveState& ring_;
  const TelemetryPublisher& telemetry_;
  IdentityTextTable& texts_;
  ServoListing& listing_;
  RotationStepSink* rotation_ = nullptr;
  StatusSink* status_ = nullptr;
  DeviceInfoAssembly assembly_;
  DeviceInfoFlags flags_;
  TelemetryBatch records_;  // room kept from call to call
  std::vector<FrameRecord> identityReplies_ = std::vector<FrameRecord>(kRxRingMaxUnread);  // room made once
};

}  // namespace vornix
