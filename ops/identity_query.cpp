#include "ops/identity_query.h"

#include "ops/scan.h"
#include "servo/commands.h"
#include "servo/replies.h"

namespace vornix {
namespace {
constexpr int kIdentityAnswerMs = 50;  // ten segments take well under this
}  // namespace

std::string QueryIdentity(const OpContext& context, int servo) {
  ReceiveState& ring = context.bus.Receive();
  ring.DiscardUnread();
  context.bus.SendFrame(DeviceInfoQuery(servo));
  context.Sleep(kIdentityAnswerMs);
  IdentityTextTable texts;
  CollectedServos listing;
  DeviceInfoAssembly assembly;
  DeviceInfoFlags flags;
  FrameRecord frame;
  while (ring.TakeOldest(frame))
    if (frame.id[0] == servo && IsDeviceInfoReply(frame)) HandleDeviceInfoReply(frame, assembly, flags, texts, listing);
  return std::string(texts.Text(servo));
}

}  // namespace vornix
