#pragma once
// One servo's identity text, asked for on its own (without a scan): the
// first step of the one-key test, which also tells a silent unit early. The
// policy of the query, and the text as the front ends and the report carry it.

#include <string>
#include <string_view>

namespace vornix::op_policy {
inline constexpr int kIdentityAskAgainMs = 500;  // a query lost on the bus is sent again after this
inline constexpr int kIdentityGiveUpMs = 1500;   // no complete identity by then: the unit does not answer
inline constexpr int kIdentityLookMs = 2;        // how often the ring is looked at meanwhile
}  // namespace vornix::op_policy

namespace vornix {

struct IdentityAnswer {
  bool answered = false;
  std::string text;  // the text's bytes as the servo sent it
};

// Identity texts are single-byte text: each byte is the character of that
// code (Latin-1), here in UTF-8.
std::string IdentityTextUtf8(std::string_view bytes);

}  // namespace vornix
