// Renders every dialog of the program to PNG files in a folder, offscreen.
#include <QApplication>

#include "app/adapter_settings.h"
#include "app/adapter_settings_dialog.h"
#include <QScrollArea>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/about_dialog.h"
#include "app/channel_providers.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "dialogs/dog_set_angle.h"
#include "dialogs/mit_test_dialog.h"
#include "app/main_window.h"
#include "dialogs/bus_monitor_dialog.h"
#include "dialogs/live_plot_dialog.h"
#include "dialogs/log_view.h"
#include "dialogs/message_sink.h"
#include "dialogs/rotation_plot_dialog.h"
#include "servo/commands.h"
#include "transport/frame_bus.h"

namespace {

class PrintingMessageSink : public vornix::MessageSink {
 public:
  void ShowMessage(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message box: %s\n", text.toUtf8().constData());
  }
};

bool Save(QWidget& widget, const QString& folder, const QString& name) {
  widget.show();
  QApplication::processEvents();
  const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
  const bool ok = widget.grab().save(path);
  std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", path.toUtf8().constData(), widget.width(), widget.height());
  widget.hide();
  return ok;
}

// The size at which the window's page needs no scrolling.
QSize PageSize(QWidget& window) {
  return window.findChild<QScrollArea*>(QStringLiteral("page"))->widget()->sizeHint() + QSize(0, 24);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  QTemporaryDir settings;  // a fresh settings folder: the dialogs show their initial texts
  vornix::FrameBus bus;
  PrintingMessageSink messages;
  bool ok = true;
  {
    vornix::CVornixPCToolsDlg window({bus, messages, settings.path()});
    const QSize page = PageSize(window);
    std::printf("main window page %dx%d\n", page.width(), page.height());
    window.resize(page);  // the offscreen screen is smaller than a desktop's
    ok &= Save(window, folder, QStringLiteral("main-window"));
    window.resize(1366, 768);
    ok &= Save(window, folder, QStringLiteral("main-window-1366x768"));
    window.resize(1280, 720);  // the page scrolls down only
    ok &= Save(window, folder, QStringLiteral("main-window-1280x720"));
    vornix::CAboutDlg about(&window);
    ok &= Save(about, folder, QStringLiteral("about-box"));
    // This machine has no CAN interface: the dialog is shown with two a desk might have.
    const std::vector<vornix::CanInterface> interfaces = {{"can0", true, true, 1000000, 5000000},
                                                          {"can1", false, false, 0, 0}};
    vornix::CAdapterSettingsDlg adapters(vornix::ReadAdapterRoutes(settings.filePath("Adapters.ini")), interfaces,
                                         {"ttyUSB0  (usb-FTDI_USB-RS485_Cable_FT5R1-if00-port0)"}, &window);
    ok &= Save(adapters, folder, QStringLiteral("adapter-settings"));
    vornix::CDialogMitTest mit(window.DialogHost(), &window);
    ok &= Save(mit, folder, QStringLiteral("mit-test-dialog"));
    vornix::DogSetAngle joints(window.DialogHost(), &window);
    ok &= Save(joints, folder, QStringLiteral("dog-set-angle-dialog"));
  }
  {
    // What a newcomer sees after "连接Can" and "查找设备" on the simulated bench.
    QTemporaryDir benchSettings;
    QFile adapters(benchSettings.filePath(QStringLiteral("Adapters.ini")));
    ok &= adapters.open(QIODevice::WriteOnly) && adapters.write("[CAN-II]\nchannel=bench\n") > 0;
    adapters.close();
    vornix::ChannelProviders channels;
    vornix::CVornixPCToolsDlg window({bus, messages, benchSettings.path(), vornix::kTelemetryPort, &channels});
    window.Controls().As<QComboBox>(vornix::main_ids::kAdapterKind)->setEditText(QStringLiteral("CAN-II"));
    window.resize(PageSize(window));
    window.OnConnect();
    window.ScanDevices();
    window.FlushLogView();
    ok &= Save(window, folder, QStringLiteral("main-window-bench-scan"));

    // Then "总线监视" and "实时曲线" while the three bench servos turn and stream.
    window.OpenBusMonitor();
    window.OpenLivePlot();
    window.OnOptionToggled(1087);  // "仅plotjuggler": every servo streams
    window.ToggleAnglePrint();
    bus.SendFrame(vornix::SpeedForward(1));
    bus.SendFrame(vornix::SpeedReverse(2));
    QEventLoop run;
    QTimer::singleShot(4000, &run, &QEventLoop::quit);
    run.exec();
    window.BusMonitor()->Refresh();
    window.LivePlot()->Redraw();
    ok &= Save(*window.BusMonitor(), folder, QStringLiteral("bus-monitor"));
    ok &= Save(*window.LivePlot(), folder, QStringLiteral("live-plot"));
    window.ToggleAnglePrint();
    bus.SendFrame(vornix::SpeedStop(1));
    bus.SendFrame(vornix::SpeedStop(2));
    // The log view's find bar (Ctrl+F), filtered to what servo 2 sent back.
    window.FlushLogView();
    auto* log = window.Controls().As<vornix::LogView>(vornix::main_ids::kLogView);
    log->ShowFindBar();
    log->FindBar()->findChild<QLineEdit*>(QStringLiteral("filterIdentifier"))->setText(QStringLiteral("2"));
    log->FindBar()->findChild<QComboBox*>(QStringLiteral("filterDirection"))->setCurrentIndex(2);
    log->FindBar()->findChild<QLineEdit*>(QStringLiteral("findText"))->setText(QStringLiteral("ee 00"));
    QApplication::processEvents();
    ok &= Save(window, folder, QStringLiteral("main-window-log-find"));

    // A one-key test of servo 1, and the picture of its rotation half.
    window.OnOptionToggled(1087);  // the test's own stream, of the selected servo
    window.Controls().As<QComboBox>(vornix::main_ids::kServoId)->setEditText(QStringLiteral("1"));
    window.StartOneKeyTest();
    QEventLoop test;
    QTimer look;
    look.callOnTimeout([&] {
      if (!window.LastRotationPicture().isEmpty()) test.quit();
    });
    look.start(20);
    QTimer::singleShot(30000, &test, &QEventLoop::quit);
    test.exec();
    ok &= !window.LastRotationPicture().isEmpty() && Save(window.RotationPlot(), folder, QStringLiteral("rotation-plot"));
    window.OnRelease();
  }
  return ok ? 0 : 1;
}
