#pragma once
// The frames of the manual rows: an identifier text and a data text of hex,
// sent as one standard frame.

#include <optional>
#include <string>
#include <string_view>

#include "ops/op_context.h"

namespace vornix {

// The identifier text of a row that uses the selected servo: "00 %02X".
std::string MainIdText(int servo);

// The frame of a row's two texts; nothing when either is empty once trimmed.
// The identifier is one hex number (blanks inside are dropped, 0 when it does
// not parse); the data are at most 11 bytes, ending at the first character
// that is not a hex digit (so a data text starting with one gives length 0).
// The frame is standard whatever the identifier.
std::optional<CanFrame> ManualRowFrame(std::string_view identifierText, std::string_view dataText);

enum class ManualRowSend {
  kSent,
  kNothing,  // a text is empty, the identifier is above 0x7FF or the link cannot carry the frame
  kRefused,  // the adapter did not take the frame
};

// Sends a row's frame; the status says why a filled row was not sent.
ManualRowSend SendManualRow(const OpContext& context, std::string_view identifierText, std::string_view dataText,
                            OpEvents& events);

}  // namespace vornix
