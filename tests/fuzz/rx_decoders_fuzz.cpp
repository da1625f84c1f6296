// libFuzzer target for the receive side: arbitrary frames go through the
// dispatcher in all three modes, and every status frame is packed as a record.
// Each frame in the input: mode byte, length byte, identifier byte, format bit, data.
// Property: the dispatcher takes the ring's frames exactly in the modes that own it.

#include <cstddef>
#include <cstdint>

#include "rx/rx_dispatcher.h"
#include "rx/status_reply.h"
#include "telemetry/telemetry_publisher.h"
#include "tests/fuzz/fuzz_check.h"
#include "telemetry/telemetry_record.h"
#include "transport/receive_state.h"

namespace {

using namespace vornix;

class CountingListing : public ServoListing {
 public:
  bool IsListed(int servoId) const override { return servoId % 2 == 0; }
  void AppendInfoLine(std::string_view line) override { bytes += line.size(); }
  void AddServo(int) override {}
  void FirstServoListed() override {}
  size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  static const TelemetryPublisher telemetry(kTelemetryPort, [] { return -1; });  // packs nothing, sends nothing
  ReceiveState ring;
  IdentityTextTable texts;
  CountingListing listing;
  RxDispatcher dispatcher(ring, telemetry, texts, listing);
  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t mode = input[at];
    CanFrame frame;
    frame.length = uint8_t(input[at + 1] % (kMaxFrameData + 1));
    frame.id[0] = input[at + 2];
    frame.format = input[at + 3] & 1;
    at += 4;
    for (int i = 0; i < frame.length && at < size; ++i) frame.data[i] = input[at++];
    ring.Store(frame);

    FrameRecord slot;
    slot.length = frame.length;
    slot.data = frame.data;
    const DecodedStatus status = DecodeStatusReply(slot);
    RecordBuffer buffer;
    PackTelemetryRecord(buffer, mode & 1 ? RecordKind::Info : RecordKind::Cmd, frame.id[0], status.values.View(), 1.0);

    const RxDispatchInputs inputs{(mode & 2) != 0, mode >> 4, (mode & 4) != 0, (mode & 8) != 0};
    const int unread = ring.UnreadCount();
    dispatcher.OnRxNotify(inputs);
    // Streaming or general mode takes every unread frame; while a transfer owns the ring it is left alone.
    FUZZ_CHECK(ring.UnreadCount() == (inputs.anglePrinting || inputs.ringFree ? 0 : unread));
  }
  return 0;
}
