/*
 * Builds one standard CAN frame from two typed hex texts and sends it. ManualRowFrame parses
 * without judging the identifier, and SendManualRow then checks its range and hands the frame on.
 * The outcome of the send is folded into the three results a row can have.
 */
#include "ops/manual_frame.h"

#include <algorithm>
#include <cstdio>

#include "ops/carried_send.h"
#include "ops/field_ranges.h"
#include "ops/hex_text.h"
#include "ops/op_texts.h"

namespace vornix {

std::string MainIdText(int servo) {
  char text[16];
  // Servo 10 gives "00 0A", which ManualRowFrame reads back as 0x00A once the blank is dropped.
  std::snprintf(text, sizeof text, "00 %02X", unsigned(servo));
  return text;
}

std::optional<CanFrame> ManualRowFrame(std::string_view identifierText, std::string_view dataText) {
  std::string identifier(TrimScriptSpace(identifierText));
  // Trimming only reaches the ends, so inner blanks go separately: "1 23" becomes 0x123.
  std::erase(identifier, ' ');
  const std::string_view data = TrimScriptSpace(dataText);
  if (identifier.empty() || data.empty()) return std::nullopt;
  CanFrame frame = CanFrame::Make(ParseHexIdentifier(identifier), kStandardFormat, {});
  const HexBytes bytes = ParseHexBytes(data, op_policy::kManualRowBytes);
  // The length is the number of bytes parsed, so "01 02 zz" gives 2.
  frame.length = uint8_t(bytes.bytes.size());
  std::copy(bytes.bytes.begin(), bytes.bytes.end(), frame.data.begin());
  return frame;
}

ManualRowSend SendManualRow(const OpContext& context, std::string_view identifierText, std::string_view dataText,
                            OpEvents& events) {
  const std::optional<CanFrame> frame = ManualRowFrame(identifierText, dataText);
  if (!frame) return ManualRowSend::kNothing;
  // A standard identifier has 11 bits; the link would send a larger one as its low bits.
  if (!field_range::kStandardId.Holds(frame->Identifier())) {
    events.Status(OutOfRangeText(field_range::kStandardId));
    return ManualRowSend::kNothing;
  }
  switch (SendCarriedOutcome(context, *frame, events).kind) {
    case SendOutcome::Kind::kSent:
      return ManualRowSend::kSent;
    case SendOutcome::Kind::kRefused:
      return ManualRowSend::kRefused;
    case SendOutcome::Kind::kNotCarried:
      break;
  }
  return ManualRowSend::kNothing;
}

}  // namespace vornix
