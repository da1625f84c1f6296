#include "rx/device_info_reply.h"

#include <cstdio>
#include <cstring>

#include "servo/replies.h"

namespace vornix {
namespace {

constexpr int kSegmentPayload = 6;
constexpr int kMaxSegmentIndex = 9;
constexpr int kSegmentFrameLength = 8;
constexpr uint8_t kFinalSegment = 0x80;

std::span<const uint8_t> AssembledText(const DeviceInfoAssembly& assembly) {
  const int length = assembly.record.length;
  if (length <= 2) return {};
  return {assembly.record.data.data() + 2, size_t(length - 2)};
}

// "%02x %02x:" with identifier bytes 1 and 0, "%02x " per assembly byte, CR LF.
void ListServo(uint8_t idHigh, uint8_t idLow, const DeviceInfoAssembly& assembly, DeviceInfoFlags& flags,
               ServoListing& listing) {
  char line[16 + 3 * kMaxFrameData];
  int n = std::snprintf(line, sizeof line, "%02x %02x:", idHigh, idLow);
  for (int i = 0; i < assembly.record.length; ++i)
    n += std::snprintf(line + n, sizeof line - n, "%02x ", assembly.record.data[i]);
  n += std::snprintf(line + n, sizeof line - n, "\r\n");
  listing.AppendInfoLine(std::string_view(line, size_t(n)));
  listing.AddServo(idLow);
  if (flags.notFound) {
    listing.FirstServoListed();
    flags.notFound = false;
  }
}

}  // namespace

bool IsJoinableDeviceInfoSegment(const FrameRecord& frame) {
  return IsDeviceInfoReply(frame) && frame.length >= 2 && frame.length <= kSegmentFrameLength &&
         (frame.data[1] & 0x0F) <= kMaxSegmentIndex;
}

void HandleDeviceInfoReply(const FrameRecord& frame, DeviceInfoAssembly& assembly, DeviceInfoFlags& flags,
                           IdentityTextTable& texts, ServoListing& listing) {
  if (!IsJoinableDeviceInfoSegment(frame)) return;
  const int n = frame.length;
  const uint8_t segment = frame.data[1];
  const int k = segment & 0x0F;
  const uint8_t servo = frame.id[0];
  FrameRecord& a = assembly.record;

  texts.Clear(servo);
  std::memcpy(a.data.data() + 2 + kSegmentPayload * k, frame.data.data() + 2, size_t(n - 2));

  if (segment >= kFinalSegment) {
    a.data[0] = opcode::kDeviceInfo;
    a.data[1] = kFinalSegment;
    a.length = uint8_t(kSegmentPayload * k + n);
    const bool listed = listing.IsListed(servo);
    texts.Set(servo, AssembledText(assembly));
    if (!listed) ListServo(frame.id[1], frame.id[0], assembly, flags, listing);
    return;
  }
  if (flags.firstSegment) {
    flags.firstSegment = false;
  } else if (servo != a.id[0] && !listing.IsListed(a.id[0])) {
    // A segment of another servo closes the assembly of the one before.
    texts.Set(a.id[0], AssembledText(assembly));
    ListServo(a.id[1], a.id[0], assembly, flags, listing);
  }
  a.id[0] = frame.id[0];
  a.id[1] = frame.id[1];
  a.length = uint8_t(kSegmentPayload * (k + 1));
}

}  // namespace vornix
