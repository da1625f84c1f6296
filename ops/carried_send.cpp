#include "ops/carried_send.h"

#include <cstdio>

#include "ops/op_texts.h"

namespace vornix {

bool SendCarried(const OpContext& context, const CanFrame& frame, OpEvents& events) {
  const int carried = context.bus.MaxDataLength();
  if (frame.length > carried) {
    char text[160];
    std::snprintf(text, sizeof text, op_texts::kFrameTooLong, carried, int(frame.length));
    events.Status(text);
    return false;
  }
  context.bus.SendFrame(frame);
  return true;
}

}  // namespace vornix
