#pragma once
// Joining a servo's DeviceInfoReply segments (data byte 0 = F0; byte 1: bit 7
// final segment, bits 0-3 segment index k; payload from byte 2, at offset 6k
// of the text) into its identity text, and listing the servos that answered.

#include <string_view>

#include "rx/identity_text_table.h"
#include "transport/frame.h"

namespace vornix {

// A FrameRecord used as the joining buffer: identifier bytes 0 and 1 name the
// servo whose segments it holds, data bytes 0 and 1 become F0 80 on a final
// segment, the text starts at data byte 2, and the length counts both.
struct DeviceInfoAssembly {
  FrameRecord record;
};

// Two one-shot flags travel with each assembly; both are set when its owner starts.
struct DeviceInfoFlags {
  bool firstSegment = true;
  bool notFound = true;
};

// Where the decoder lists the servos whose identity it completed.
class ServoListing {
 public:
  virtual ~ServoListing() = default;
  virtual bool IsListed(int servoId) const = 0;
  // One line per listed servo: its identifier and identity bytes in hex, CR LF.
  virtual void AppendInfoLine(std::string_view line) = 0;
  virtual void AddServo(int servoId) = 0;
  // Once per scan (or per decoder), after the first servo has been listed.
  virtual void FirstServoListed() = 0;
};

// Segments 0..9 of up to 8 bytes fill the 64-byte assembly exactly; a reply
// shorter than 2 bytes (no segment byte), longer than 8 or with a higher index
// is ignored, so nothing is written outside the assembly or the table entry.
bool IsJoinableDeviceInfoSegment(const FrameRecord& frame);

void HandleDeviceInfoReply(const FrameRecord& frame, DeviceInfoAssembly& assembly, DeviceInfoFlags& flags,
                           IdentityTextTable& texts, ServoListing& listing);

}  // namespace vornix
