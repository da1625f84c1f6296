#pragma once
// A main window connected through "CAN-II" to the simulated servo bench, for
// end-to-end tests: the bench file is optional (empty: servos 1, 2 and 3).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "tests/support/recording_message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {

struct BenchWindow {
  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  ChannelProviders channels;
  CanChannelProvider* provider = &channels;        // a test may put a channel of its own in
  QString adapterKind = QStringLiteral("CAN-II");  // a test may connect through another kind
  bool canFd = false;                              // "CANFD" (1086) checked before connecting
  FileChooser* files = nullptr;
  uint16_t telemetryPort = kTelemetryPort;  // where the window sends its PlotJuggler records
  std::unique_ptr<CVornixPCToolsDlg> window;

  // Opens the window with the bench described by `benchFile` and connects.
  void Connect(const QByteArray& benchFile = {}, const QString& channelName = QStringLiteral("bench")) {
    QString channel = channelName;
    if (!benchFile.isEmpty()) {
      QFile bench(folder.filePath("bench.txt"));
      ASSERT_TRUE(bench.open(QIODevice::WriteOnly));
      bench.write(benchFile);
      channel += QLatin1Char(':') + bench.fileName();
    }
    QFile adapters(folder.filePath("Adapters.ini"));
    ASSERT_TRUE(adapters.open(QIODevice::WriteOnly));
    adapters.write(("[" + adapterKind + "]\nchannel=" + channel + "\n").toUtf8());
    adapters.close();
    window = std::make_unique<CVornixPCToolsDlg>(
        MainWindowContext{bus, messages, folder.path(), telemetryPort, provider, files});
    window->Controls().As<QComboBox>(main_ids::kAdapterKind)->setEditText(adapterKind);
    if (canFd) window->OnOptionToggled(main_ids::kCanFd);
    window->OnConnect();
    ASSERT_EQ(bus.Connected.load(), 1u) << window->Members().infoText.toStdString();
  }
  ControlTable& Controls() { return window->Controls(); }
  // Runs the event loop, as the program does, until the session's sequence
  // has ended; false when it still runs after `ms`.
  bool WaitForSequenceEnd(int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (window->SequenceRunning() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return !window->SequenceRunning();
  }
  QStringList ListedServos() {
    QStringList ids;
    auto* box = Controls().As<QComboBox>(main_ids::kServoId);
    for (int i = 0; i < box->count(); ++i) ids << box->itemText(i);
    return ids;
  }
  // The "<S>" lines logged since the last call, without their time stamps.
  QStringList SentLines() {
    QStringList sent;
    for (const QString& line : QString::fromStdString(bus.Log().TakeAll()).split(QStringLiteral("\r\n"))) {
      const qsizetype at = line.indexOf(QStringLiteral("<S> "));
      if (at >= 0) sent << line.mid(at + 4);
    }
    return sent;
  }
};

}  // namespace vornix
