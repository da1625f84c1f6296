#include "ops/identity_query.h"

#include "ops/scan.h"
#include "servo/commands.h"
#include "servo/replies.h"

namespace vornix {

IdentityAnswer QueryIdentity(const OpContext& context, int servo) {
  ReceiveState& ring = context.bus.Receive();
  ring.DiscardUnread();
  IdentityTextTable texts;
  CollectedServos listing;  // the servo is listed when its identity is complete
  DeviceInfoAssembly assembly;
  DeviceInfoFlags flags;
  const int64_t startUs = context.clock.NowUs();
  int64_t nextAskUs = startUs;
  const int64_t giveUpUs = startUs + int64_t(op_policy::kIdentityGiveUpMs) * 1000;
  while (!context.Cancelled()) {
    const int64_t nowUs = context.clock.NowUs();
    if (nowUs >= giveUpUs) break;
    if (nowUs >= nextAskUs) {
      context.bus.SendFrame(DeviceInfoQuery(servo));
      nextAskUs = nowUs + int64_t(op_policy::kIdentityAskAgainMs) * 1000;
    }
    if (!context.Sleep(op_policy::kIdentityLookMs)) break;
    FrameRecord frame;
    while (ring.TakeOldest(frame))
      if (frame.id[0] == servo && IsDeviceInfoReply(frame)) HandleDeviceInfoReply(frame, assembly, flags, texts, listing);
    if (!listing.servos.empty()) return {true, std::string(texts.Text(servo))};
  }
  return {};
}

}  // namespace vornix
