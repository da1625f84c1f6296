/*
 * Turns each key press in one edit into a character code and swallows the press when the
 * subclass's Admits refuses it.
 */
#include "dialogs/char_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vornix {

CharFilter::CharFilter(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

char16_t CharFilter::TypedCharacter(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  // Ctrl+V arrives as 22, so a subclass must admit that code for the paste shortcut to work.
  if (mods == Qt::ControlModifier) return key >= Qt::Key_A && key <= Qt::Key_Z ? char16_t(key - Qt::Key_A + 1) : 0;
  if (mods != Qt::NoModifier) return 0;
  if (key == Qt::Key_Backspace) return 0x08;
  if (key == Qt::Key_Delete) return 0;
  const QString text = event.text();
  if (text.isEmpty()) return 0;
  const char16_t c = text.at(0).unicode();
  // Enter, Tab and Escape end here as 0 and so pass unfiltered.
  return c < 0x20 || c == 0x7f ? 0 : c;
}

bool CharFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const char16_t c = TypedCharacter(*static_cast<QKeyEvent*>(event));
    if (c != 0 && !Admits(c, *edit_)) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vornix
