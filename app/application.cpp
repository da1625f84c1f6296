#include "app/application.h"

#include <QApplication>

#include "app/main_window.h"
#include "dialogs/message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {

int CVornixPCToolsApp::Run(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VornixPCTools"));
  FrameBus bus;
  QtMessageSink messages;
  CVornixPCToolsDlg window({bus, messages, QApplication::applicationDirPath()});
  window.exec();
  return 0;
}

}  // namespace vornix
