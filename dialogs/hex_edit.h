#pragma once
// Admits hexadecimal digits, blank, backspace and Ctrl+C/V/X typed into an edit.

#include "dialogs/char_filter.h"

namespace vornix {

class CHexEdit : public CharFilter {
  Q_OBJECT
 public:
  using CharFilter::CharFilter;
  static bool AdmitsCharacter(char16_t c);

 protected:
  bool Admits(char16_t c, const QLineEdit&) const override { return AdmitsCharacter(c); }
};

}  // namespace vornix
