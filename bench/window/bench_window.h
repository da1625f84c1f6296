#pragma once
// The real main window (offscreen) connected over "CAN-II" to an in-process
// bench made from a bench file, with servo 1 selected; for the window benchmarks.

#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "dialogs/control_table.h"
#include "dialogs/message_sink.h"
#include "transport/frame_bus.h"

namespace vornix {

struct QuietMessages : MessageSink {
  void ShowMessage(QWidget*, const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
};

inline double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

class BenchWindow {
 public:
  explicit BenchWindow(const QString& benchFile) {
    Write("bench.txt", benchFile);
    Write("Adapters.ini", "[CAN-II]\nchannel=bench:" + folder_.filePath("bench.txt") + "\n");
    // An unused port: the telemetry datagrams go nowhere, as without PlotJuggler.
    window_ = std::make_unique<CVornixPCToolsDlg>(
        MainWindowContext{bus_, messages_, folder_.path(), 19871, &channels_, nullptr});
    window_->show();
    window_->Controls().As<QComboBox>(main_ids::kAdapterKind)->setEditText(QStringLiteral("CAN-II"));
    window_->OnConnect();
    if (bus_.Connected.load() != 1) std::abort();
    window_->Controls().As<QComboBox>(main_ids::kServoId)->setEditText(QStringLiteral("1"));
  }
  ~BenchWindow() { window_->OnRelease(); }

  CVornixPCToolsDlg& Window() { return *window_; }
  FrameBus& Bus() { return bus_; }

 private:
  void Write(const char* name, const QString& text) {
    QFile file(folder_.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(text.toUtf8());
  }

  QTemporaryDir folder_;
  FrameBus bus_;
  QuietMessages messages_;
  ChannelProviders channels_;
  std::unique_ptr<CVornixPCToolsDlg> window_;
};

}  // namespace vornix
