#include "dialogs/hex_edit.h"

namespace vornix {

bool CHexEdit::AdmitsCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f') || c == 0x08 || c == 0x20 ||
         c == 0x03 || c == 0x16 || c == 0x18;
}

}  // namespace vornix
