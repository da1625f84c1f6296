#pragma once
// Sending a frame whole or not at all: a link whose frames hold fewer data
// bytes would cut it, and a register written with the first 8 of its bytes
// holds wrong data.

#include "ops/op_context.h"

namespace vornix {

// False, with the status saying why, when the connected link cannot carry the
// frame whole; otherwise the frame is sent and the result is true.
bool SendCarried(const OpContext& context, const CanFrame& frame, OpEvents& events);

}  // namespace vornix
