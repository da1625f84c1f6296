#pragma once
// The real main window (offscreen) connected over "CAN-II" to an in-process
// bench made from a bench file, with servo 1 selected; for the window benchmarks.

#include <QComboBox>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "bench/window/bench_window_setup.h"
#include "dialogs/control_table.h"
#include "transport/frame_bus.h"

namespace vornix {

class BenchWindow {
 public:
  explicit BenchWindow(const QString& benchFile) {
    WriteBenchFolder(folder_, benchFile);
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
  QTemporaryDir folder_;
  FrameBus bus_;
  QuietMessages messages_;
  ChannelProviders channels_;
  std::unique_ptr<CVornixPCToolsDlg> window_;
};

}  // namespace vornix
