#include "app/application.h"

#include <QApplication>
#include <QLocale>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/qt_translation.h"
#include "dialogs/message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {

int CVornixPCToolsApp::Run(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VornixPCTools"));
  InstallQtTranslation(application, QLocale::system());
  FrameBus bus;
  QtMessageSink messages;
  // The channels Adapters.ini may name.
  ChannelProviders channels;
  CVornixPCToolsDlg window({bus, messages, QApplication::applicationDirPath(), kTelemetryPort, &channels});
  window.exec();
  return 0;
}

}  // namespace vornix
