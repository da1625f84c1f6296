#pragma once
// One servo's identity text, asked for on its own (without a scan).

#include <string>

#include "ops/op_context.h"

namespace vornix {

// Sends DeviceInfoQuery to `servo`, waits for its segments and joins them;
// empty when it did not answer in time. The text's bytes as the servo sent them.
std::string QueryIdentity(const OpContext& context, int servo);

}  // namespace vornix
