/*
 * Widens single-byte text to UTF-8, one byte at a time.
 */
#include "ops/identity_query.h"

namespace vornix {

std::string IdentityTextUtf8(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += char(c);
    } else {
      // For example, 0xE9 becomes 0xC3 0xA9.
      text += char(0xC0 | (c >> 6));
      text += char(0x80 | (c & 0x3F));
    }
  }
  return text;
}

}  // namespace vornix
