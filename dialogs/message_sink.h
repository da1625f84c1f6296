#pragma once
// Every message box of the program goes through this interface, so tests can
// record the texts without a modal loop.

#include <QString>

class QWidget;

namespace vornix {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // An informational message box with an OK button, owned by `owner`.
  virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
};

// The program's own: a modal QMessageBox.
class QtMessageSink : public MessageSink {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override;
};

}  // namespace vornix
