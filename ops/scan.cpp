#include "ops/scan.h"

#include <algorithm>
#include <cstdio>

#include "ops/duplicate_ids.h"
#include "ops/op_texts.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "transport/clock.h"

namespace vornix {
namespace {

// Passes the listing on and keeps what this scan listed.
class RecordingListing : public ServoListing {
 public:
  explicit RecordingListing(ServoListing& inner) : inner_(inner) {}
  bool IsListed(int servoId) const override { return inner_.IsListed(servoId); }
  void AppendInfoLine(std::string_view line) override { inner_.AppendInfoLine(line); }
  void AddServo(int servoId) override {
    listed.push_back(servoId);
    inner_.AddServo(servoId);
  }
  void FirstServoListed() override { inner_.FirstServoListed(); }

  std::vector<int> listed;

 private:
  ServoListing& inner_;
};

}  // namespace

bool CollectedServos::IsListed(int servoId) const {
  return std::find(servos.begin(), servos.end(), servoId) != servos.end();
}

ScanResult ScanDevices(const OpContext& context, IdentityTextTable& texts, ServoListing& listing, OpEvents& events) {
  ScanResult result;
  RecordingListing recording(listing);
  DeviceInfoAssembly assembly;
  DeviceInfoFlags flags;  // not found, first segment
  DuplicateIdWatch duplicates;
  ReceiveState& ring = context.bus.Receive();
  FrameBus& bus = context.bus;
  result.cancelled = !context.Sleep(op_policy::kScanSettleMs);
  ring.SetRxSeen(0);
  ring.DiscardUnread();
  for (int id = 1; id <= op_policy::kLastScannedId && !result.cancelled; ++id) {
    const int64_t before = context.clock.NowUs();
    bus.SendFrame(DeviceInfoQuery(id));
    const int64_t took = context.clock.NowUs() - before;
    if (took > op_policy::kSendTimeoutUs) {
      char text[160];
      std::snprintf(text, sizeof text, op_texts::kSendTimeout, static_cast<long long>(took));
      events.Message(text);
      result.sendTimeoutUs = took;
      break;
    }
    busy_wait_us(1000);
    FrameRecord frame;
    while (ring.TakeOldest(frame)) {
      if (!IsDeviceInfoReply(frame)) continue;
      duplicates.See(frame);
      HandleDeviceInfoReply(frame, assembly, flags, texts, recording);
    }
    result.cancelled = context.Cancelled();
  }
  bus.SendFrame(ScanEnd());
  result.servos = std::move(recording.listed);
  result.duplicates = duplicates.Duplicates();
  for (int id : result.duplicates) texts.Clear(uint8_t(id));
  return result;
}

}  // namespace vornix
