#include "dialogs/message_sink.h"

#include <QMessageBox>

namespace vornix {

void QtMessageSink::ShowMessage(QWidget* owner, const QString& text) {
  QMessageBox::information(owner, QStringLiteral("VornixPCTools"), text);
}

}  // namespace vornix
