#pragma once
// Admits a decimal number typed into an edit: digits always, "." only after some
// text, "-" only into an empty edit. Looks at the whole text, not at the caret.

#include "dialogs/char_filter.h"

namespace vornix {

class CFloatEdit : public CharFilter {
  Q_OBJECT
 public:
  using CharFilter::CharFilter;
  static bool AdmitsCharacter(char16_t c, bool textEmpty);

 protected:
  bool Admits(char16_t c, const QLineEdit& edit) const override;
};

}  // namespace vornix
