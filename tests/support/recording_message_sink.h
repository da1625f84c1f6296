#pragma once
// Records message box texts instead of showing them.

#include <QStringList>

#include "dialogs/message_sink.h"

namespace vornix {

class RecordingMessageSink : public MessageSink {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override;
  QStringList texts;
};

}  // namespace vornix
