#include "dialogs/float_edit.h"

#include <QLineEdit>

namespace vornix {

bool CFloatEdit::AdmitsCharacter(char16_t c, bool textEmpty) {
  if (c >= u'0' && c <= u'9') return true;
  if (c == u'.') return !textEmpty;
  if (c == u'-') return textEmpty;
  return c == 0x08 || c == 0x20 || c == 0x03 || c == 0x16 || c == 0x18;
}

bool CFloatEdit::Admits(char16_t c, const QLineEdit& edit) const { return AdmitsCharacter(c, edit.text().isEmpty()); }

}  // namespace vornix
