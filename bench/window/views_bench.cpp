// The main window (offscreen) on the in-process bench with three servos
// streaming status frames at 1 kHz each to every decoder ("仅plotjuggler"),
// with the bus monitor and the live plots closed, each alone, and both open:
// the longest stall of the window's event loop (how late a 1 ms single-shot
// timer fires), the CPU time of the window's thread and of the whole process
// (which also runs the simulated servos) per second of wall time, the plot's
// sample memory and the resident memory.
//
//   views_bench [seconds per run, default 40] [plot window in s, default 10]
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

enum Views { kNone = 0, kMonitor = 1, kPlot = 2, kBoth = 3 };

const char* const kViewNames[] = {"closed", "monitor only", "plot only", "both open"};

void Run(int views, int seconds, int plotWindow) {
  const bool viewsOpen = views == kBoth;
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
  if (views & kMonitor) window.OpenBusMonitor();
  if (views & kPlot) {
    window.OpenLivePlot();
    window.LivePlot()->SetWindowSeconds(plotWindow);
  }
  window.OnOptionToggled(1087);  // "仅plotjuggler": all three stream, all are decoded
  window.ToggleAnglePrint();

  // The first second settles the stream. Then the CPU time for half the run,
  // without the probe (whose thousand wake-ups a second cost CPU time of
  // their own), then the stalls for the other half.
  StallProbe probe;
  double cpu0 = 0, process0 = 0, windowCpu = 0, processCpu = 0, rss0 = 0, peakRss = 0, peakPlotMb = 0;
  QElapsedTimer wall;
  QTimer::singleShot(1000, [&] {
    cpu0 = ThreadCpuS();
    process0 = ProcessCpuS();
    rss0 = ResidentMb();
    wall.start();
  });
  const int half = seconds * 500;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!wall.isValid()) return;
    peakRss = std::max(peakRss, ResidentMb());
    if (viewsOpen) peakPlotMb = std::max(peakPlotMb, window.LivePlot()->Samples().MemoryBytes() / 1048576.0);
    if (!probe.clock.isValid() && wall.elapsed() >= half) {
      const double s = wall.elapsed() / 1000.0;
      windowCpu = (ThreadCpuS() - cpu0) / s * 100;
      processCpu = (ProcessCpuS() - process0) / s * 100;
      probe.clock.start();
      probe.Arm();
    }
    if (wall.elapsed() >= 2 * half) QCoreApplication::quit();
  });
  sampler.start(100);
  QCoreApplication::exec();
  probe.stopped = true;
  std::printf(
      "views %s, %d s: window thread %.1f %% of a core, whole process (with the simulated servos) %.1f %% "
      "(first half); longest stall (second half) %.2f ms (%ld above 16 ms); RSS %.1f MB at the start, peak %.1f MB",
      kViewNames[views], seconds, windowCpu, processCpu, probe.worstMs, probe.over16, rss0, peakRss);
  if (viewsOpen)
    std::printf("; plot samples %.2f MB for a %d s window; monitor %zu rows, %llu frames counted, %s", peakPlotMb,
                plotWindow, window.BusMonitor()->Monitor().Rows().size(),
                (unsigned long long)window.BusMonitor()->Monitor().FrameCount(),
                qPrintable(window.BusMonitor()->LoadText()));
  std::printf("\n");
  if (viewsOpen) {
    // What one redraw and one paint of the plot cost, the stream still running.
    double redrawMax = 0, paintMax = 0, redrawSum = 0, paintSum = 0;
    constexpr int kRounds = 20;
    for (int i = 0; i < kRounds; ++i) {
      QElapsedTimer t;
      t.start();
      window.LivePlot()->Redraw();
      const double redraw = t.nsecsElapsed() / 1e6;
      t.restart();
      window.LivePlot()->grab();
      const double paint = t.nsecsElapsed() / 1e6;
      redrawMax = std::max(redrawMax, redraw), paintMax = std::max(paintMax, paint);
      redrawSum += redraw, paintSum += paint;
      QCoreApplication::processEvents();
    }
    std::printf("  plot redraw %.2f ms on average (%.2f ms at most), paint %.2f ms (%.2f ms)\n", redrawSum / kRounds,
                redrawMax, paintSum / kRounds, paintMax);
  }
  window.ToggleAnglePrint();
  window.OnRelease();
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 40;
  const int plotWindow = argc > 2 ? std::atoi(argv[2]) : 10;
  double load[3] = {};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
  for (int views : {vornix::kNone, vornix::kMonitor, vornix::kPlot, vornix::kBoth})
    vornix::Run(views, seconds, plotWindow);
  return 0;
}
