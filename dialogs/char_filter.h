#pragma once
// Base of the edit filters: watches the characters typed into one edit and lets
// through only those the filter admits. Keys that type no character (arrows,
// Delete, Home) pass as they are; text pasted through the menu is never filtered.

#include <QObject>

class QKeyEvent;
class QLineEdit;

namespace vornix {

class CharFilter : public QObject {
  Q_OBJECT
 public:
  explicit CharFilter(QLineEdit* edit);

  // The character code a key press types, as the edit control receives it:
  // Ctrl+letter gives 1..26, Backspace 8; 0 for a key that types nothing.
  static char16_t TypedCharacter(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual bool Admits(char16_t character, const QLineEdit& edit) const = 0;

 private:
  QLineEdit* edit_;
};

}  // namespace vornix
