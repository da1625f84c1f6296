#include "app/application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <string_view>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/qt_translation.h"
#include "app/version.h"
#include "dialogs/message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

enum class TerminalAnswer { None, Help, Version };

// The options that answer on the terminal; everything else is the window's.
TerminalAnswer AskedOnTerminal(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all") return TerminalAnswer::Help;
    if (arg == "--version" || arg == "-v") return TerminalAnswer::Version;
  }
  return TerminalAnswer::None;
}

}  // namespace

int CVornixPCToolsApp::Run(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("VornixPCTools"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersion));
  QCommandLineParser options;
  options.setApplicationDescription(
      QStringLiteral("Debug and production-test robot joint servos over CAN, CAN FD and RS-485.\n"
                     "The command line of the same operations is vornix-cli."));
  options.addHelpOption();
  options.addVersionOption();
  // --help and --version answer on the terminal and end the program without
  // a display: only the window needs one.
  if (const TerminalAnswer answer = AskedOnTerminal(argc, argv); answer != TerminalAnswer::None) {
    QCoreApplication terminal(argc, argv);
    if (answer == TerminalAnswer::Help) options.showHelp(0);
    options.showVersion();
  }
  QApplication application(argc, argv);
  options.process(application);  // a wrong option: its message, exit status 1
  InstallQtTranslation(application);
  FrameBus bus;
  QtMessageSink messages;
  // The channels Adapters.ini may name.
  ChannelProviders channels;
  CVornixPCToolsDlg window({bus, messages, QApplication::applicationDirPath(), kTelemetryPort, &channels});
  window.exec();
  return 0;
}

}  // namespace vornix
