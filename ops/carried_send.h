#pragma once
// Sending a frame whole or not at all: a link whose frames hold fewer data
// bytes would cut it, a serial link would drop two of its identifier bytes,
// and a register written with the first 8 of its bytes holds wrong data.

#include <string>

#include "ops/op_context.h"

namespace vornix {

// What the status says of a frame the link did not carry; empty for any other outcome.
std::string NotCarriedText(const CanFrame& frame, const SendOutcome& outcome);

// Sends the frame; true only when the adapter took it. A frame the link
// cannot carry whole is not sent, and the status says why; so it does when
// the adapter refused the frame.
bool SendCarried(const OpContext& context, const CanFrame& frame, OpEvents& events);
// The same, with how it went: a caller that goes on sending tells a refusal
// (the adapter may refuse the next frame too) from a frame it never handed over.
SendOutcome SendCarriedOutcome(const OpContext& context, const CanFrame& frame, OpEvents& events);

}  // namespace vornix
