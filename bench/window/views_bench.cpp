// The main window (offscreen) on the in-process bench with three servos
// streaming status frames at 1 kHz each to every decoder ("仅plotjuggler"),
// first with the bus monitor and the live plots closed, then with both open:
// the longest stall of the window's event loop (how late a 1 ms single-shot
// timer fires), the CPU time of the window's thread and of the whole process
// (which also runs the simulated servos) per second of wall time, the plot's
// sample memory and the resident memory.
//
//   views_bench [seconds per run, default 20] [plot window in s, default 10]
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/channel_providers.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "bench/window/bench_window_setup.h"
#include "dialogs/bus_monitor_dialog.h"
#include "dialogs/control_table.h"
#include "dialogs/live_plot_dialog.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

double ThreadCpuS() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double ProcessCpuS() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Run(bool viewsOpen, int seconds, int plotWindow) {
  QTemporaryDir folder;
  QString text = QStringLiteral("[bench]\n");
  for (int id = 1; id <= 3; ++id) text += QStringLiteral("[servo %1]\nstream_rate_hz = 1000\n").arg(id);
  WriteBenchFolder(folder, text);

  FrameBus bus;
  QuietMessages messages;
  ChannelProviders channels;
  CVornixPCToolsDlg window(MainWindowContext{bus, messages, folder.path(), 19872, &channels, nullptr});
  window.show();
  window.Controls().As<QComboBox>(main_ids::kAdapterKind)->setEditText(QStringLiteral("CAN-II"));
  window.OnConnect();
  if (bus.Connected.load() != 1) std::abort();
  if (viewsOpen) {
    window.OpenBusMonitor();
    window.OpenLivePlot();
    window.LivePlot()->SetWindowSeconds(plotWindow);
  }
  window.OnOptionToggled(1087);  // "仅plotjuggler": all three stream, all are decoded
  window.ToggleAnglePrint();

  // The first second settles the stream; the measurement starts after it.
  StallProbe probe;
  double cpu0 = 0, process0 = 0, rss0 = 0, peakRss = 0, peakPlotMb = 0;
  QElapsedTimer wall;
  QTimer::singleShot(1000, [&] {
    cpu0 = ThreadCpuS();
    process0 = ProcessCpuS();
    rss0 = ResidentMb();
    wall.start();
    probe.clock.start();
    probe.Arm();
  });
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!wall.isValid()) return;
    peakRss = std::max(peakRss, ResidentMb());
    if (viewsOpen) peakPlotMb = std::max(peakPlotMb, window.LivePlot()->Samples().MemoryBytes() / 1048576.0);
    if (wall.elapsed() >= seconds * 1000) QCoreApplication::quit();
  });
  sampler.start(100);
  QCoreApplication::exec();
  probe.stopped = true;
  const double s = wall.elapsed() / 1000.0;
  const double windowCpu = (ThreadCpuS() - cpu0) / s * 100, processCpu = (ProcessCpuS() - process0) / s * 100;
  std::printf(
      "views %s, %d s: window thread %.1f %% of a core, whole process (with the simulated servos) %.1f %%; "
      "longest stall %.2f ms (%ld above 16 ms); RSS %.1f MB at the start, peak %.1f MB",
      viewsOpen ? "open  " : "closed", seconds, windowCpu, processCpu, probe.worstMs, probe.over16, rss0, peakRss);
  if (viewsOpen)
    std::printf("; plot samples %.2f MB for a %d s window; monitor %zu rows, %llu frames counted, %s", peakPlotMb,
                plotWindow, window.BusMonitor()->Monitor().Rows().size(),
                (unsigned long long)window.BusMonitor()->Monitor().FrameCount(),
                qPrintable(window.BusMonitor()->LoadText()));
  std::printf("\n");
  window.ToggleAnglePrint();
  window.OnRelease();
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const int plotWindow = argc > 2 ? std::atoi(argv[2]) : 10;
  double load[3] = {};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
  vornix::Run(false, seconds, plotWindow);
  vornix::Run(true, seconds, plotWindow);
  return 0;
}
