#pragma once
// One servo's identity text, asked for on its own (without a scan): the
// first step of the one-key test, which also tells a silent unit early.

#include <string>

#include "ops/op_context.h"

namespace vornix::op_policy {
inline constexpr int kIdentityAskAgainMs = 500;  // a query lost on the bus is sent again after this
inline constexpr int kIdentityGiveUpMs = 1500;   // no complete identity by then: the unit does not answer
inline constexpr int kIdentityLookMs = 2;        // how often the ring is looked at meanwhile
}  // namespace vornix::op_policy

namespace vornix {

struct IdentityAnswer {
  bool answered = false;
  std::string text;  // the text's bytes as the servo sent them
};

// Sends DeviceInfoQuery to `servo` and joins its segments as they come; done
// as soon as the identity is complete, asked again every kIdentityAskAgainMs,
// not answered after kIdentityGiveUpMs (or when cancelled).
IdentityAnswer QueryIdentity(const OpContext& context, int servo);

}  // namespace vornix
