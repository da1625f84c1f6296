#include "app/application.h"

#include <QApplication>
#include <QCommandLineParser>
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
  QApplication::setApplicationVersion(QStringLiteral(VORNIX_VERSION));
  InstallQtTranslation(application, QLocale::system());
  // --help and --version answer on the terminal and end the program.
  QCommandLineParser options;
  options.setApplicationDescription(
      QStringLiteral("Debug and production-test robot joint servos over CAN, CAN FD and RS-485.\n"
                     "The command line of the same operations is vornix-cli."));
  options.addHelpOption();
  options.addVersionOption();
  options.process(application);
  FrameBus bus;
  QtMessageSink messages;
  // The channels Adapters.ini may name.
  ChannelProviders channels;
  CVornixPCToolsDlg window({bus, messages, QApplication::applicationDirPath(), kTelemetryPort, &channels});
  window.exec();
  return 0;
}

}  // namespace vornix
