#include "ops/carried_send.h"

#include <cstdio>

#include "ops/op_texts.h"

namespace vornix {

std::string NotCarriedText(const CanFrame& frame, const SendOutcome& outcome) {
  if (outcome.kind != SendOutcome::Kind::kNotCarried) return {};
  char text[160];
  switch (outcome.problem) {
    case CarryProblem::kDataTooLong:
      std::snprintf(text, sizeof text, op_texts::kFrameTooLong, outcome.link.maxData, int(frame.length));
      return text;
    case CarryProblem::kExtendedIdentifier:
      return op_texts::kExtendedOnSerial;
    case CarryProblem::kIdentifierTooLarge:
      std::snprintf(text, sizeof text, op_texts::kIdentifierTooLarge, unsigned(frame.Identifier()),
                    unsigned(frame.format == kExtendedFormat ? kLargestExtendedId : outcome.link.largestStandardId));
      return text;
    case CarryProblem::kNone:
      break;
  }
  return {};
}

SendOutcome SendCarriedOutcome(const OpContext& context, const CanFrame& frame, OpEvents& events) {
  const SendOutcome outcome = context.bus.Send(frame);
  if (outcome.kind == SendOutcome::Kind::kRefused) events.Status(op_texts::kAdapterRefused);
  if (const std::string reason = NotCarriedText(frame, outcome); !reason.empty()) events.Status(reason);
  return outcome;
}

bool SendCarried(const OpContext& context, const CanFrame& frame, OpEvents& events) {
  return SendCarriedOutcome(context, frame, events).Sent();
}

}  // namespace vornix
