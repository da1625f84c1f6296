// The main window (offscreen) connected over "485" to vornix-servo-bench, a
// separate process on a pseudo-terminal, whose three servos stream status
// frames at 1 kHz each to every decoder ("仅plotjuggler"), with the bus
// monitor and the live plots closed, each alone, and both open: the CPU time
// of the tool per second of wall time (its window thread, its receive thread,
// the rest, the whole process; the simulated servos are not in it and are
// reported apart), the longest stall of the window's event loop (how late a
// 1 ms single-shot timer fires) with what explains each stall above 16 ms,
// the plot's sample memory and the resident memory.
//
//   views_bench [seconds per run, default 40] [plot window in s, default 10]
//               [only one run: 0 closed, 1 monitor, 2 plot, 3 both]
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "bench/window/bench_window_setup.h"
#include "bench/window/servo_bench_process.h"
#include "bench/window/thread_cpu.h"
#include "bench/window/timed_application.h"
#include "dialogs/bus_monitor_dialog.h"
#include "dialogs/live_plot_dialog.h"

namespace vornix {
namespace {

enum Views { kNone = 0, kMonitor = 1, kPlot = 2, kBoth = 3 };

const char* const kViewNames[] = {"closed", "monitor only", "plot only", "both open"};

void Run(int views, int seconds, int plotWindow) {
  const bool viewsOpen = views == kBoth;
  QString text = QStringLiteral("[bench]\n");
  for (int id = 1; id <= 3; ++id) text += QStringLiteral("[servo %1]\nstream_rate_hz = 1000\n").arg(id);
  ServoBenchWindow bench(text, 19872);
  CVornixPCToolsDlg& window = bench.Window();
  const std::set<pid_t>& receive = bench.ReceiveThreads();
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
  ProcessTimes times0;
  ThreadShares shares;
  double bench0 = 0, benchShare = 0, rss0 = 0, peakRss = 0, peakPlotMb = 0;
  QElapsedTimer wall;
  QTimer::singleShot(1000, [&] {
    times0 = TakeProcessTimes();
    bench0 = CpuClockSeconds(bench.BenchPid(), false);
    rss0 = ResidentMb();
    wall.start();
  });
  const int half = seconds * 500;
  QEventLoop run;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!wall.isValid()) return;
    peakRss = std::max(peakRss, ResidentMb());
    if (viewsOpen) peakPlotMb = std::max(peakPlotMb, window.LivePlot()->Samples().MemoryBytes() / 1048576.0);
    if (!probe.clock.isValid() && wall.elapsed() >= half) {
      const double s = wall.elapsed() / 1000.0;
      shares = SharesBetween(times0, TakeProcessTimes(), receive, s);
      benchShare = 100.0 * (CpuClockSeconds(bench.BenchPid(), false) - bench0) / s;
      probe.clock.start();
      probe.Arm();
      if (auto* app = TimedApplication::Instance()) app->StartWatch();
    }
    if (wall.elapsed() < 2 * half) return;
    // A loop of its own: QCoreApplication::quit() would first close the
    // window, whose closing (a release, the settings written and flushed to
    // disk) is no stall of a running tool.
    probe.stopped = true;
    if (auto* app = TimedApplication::Instance()) app->StopWatch();
    run.quit();
  });
  sampler.start(100);
  run.exec();
  std::printf(
      "views %s, %d s: the tool %.1f %% of a core (window thread %.1f, receive thread %.1f, others %.1f), the "
      "servo bench's process %.1f %% (first half); longest stall (second half) %.2f ms (%ld above 16 ms); RSS %.1f "
      "MB at the start, peak %.1f MB",
      kViewNames[views], seconds, shares.total, shares.window, shares.receive, shares.others, benchShare, probe.worstMs,
      probe.over16, rss0, peakRss);
  if (viewsOpen)
    std::printf("; plot samples %.2f MB for a %d s window; monitor %zu rows, %llu frames counted, %s", peakPlotMb,
                plotWindow, window.BusMonitor()->Monitor().Rows().size(),
                (unsigned long long)window.BusMonitor()->Monitor().FrameCount(),
                qPrintable(window.BusMonitor()->LoadText()));
  std::printf("\n");
  for (const std::string& stall : probe.stalls) std::printf("  %s\n", stall.c_str());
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
    std::printf(
        "  plot redraw %.2f ms on average (%.2f ms at most), paint %.2f ms (%.2f ms); servo 1's position curve %d "
        "points\n",
        redrawSum / kRounds, redrawMax, paintSum / kRounds, paintMax,
        window.LivePlot()->CurvePoints(1, PlotQuantity::Position));
  }
  window.ToggleAnglePrint();
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  vornix::TimedApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 40;
  const int plotWindow = argc > 2 ? std::atoi(argv[2]) : 10;
  double load[3] = {};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
  const int only = argc > 3 ? std::atoi(argv[3]) : -1;
  for (int views : {vornix::kNone, vornix::kMonitor, vornix::kPlot, vornix::kBoth})
    if (only < 0 || views == only) vornix::Run(views, seconds, plotWindow);
  return 0;
}
