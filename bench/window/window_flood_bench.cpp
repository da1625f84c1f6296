// The main window (offscreen) connected to the in-process bench, whose servos
// (at most 10,000 frames/s each) stream status frames at a given total rate
// while angle printing shows servo 1's: the longest stall of the window's
// event loop, measured by how late a 1 ms single-shot timer fires, and the
// resident memory at the start, at its peak, at the end and 200 ms after the
// log view cleared itself at 2,000,000 lines.
//
//   window_flood_bench [seconds per rate, default 60] [rate ...], default rates 50000 300000
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/window/bench_window.h"
#include "dialogs/log_view.h"
#include "servo/commands.h"

namespace vornix {
namespace {

void Flood(int rate, int seconds) {
  constexpr int kServoRateLimit = 10000;
  const int servos = (rate + kServoRateLimit - 1) / kServoRateLimit;
  QString text = QStringLiteral("[bench]\nlatency_us = 0\nbit_timing = off\nmax_queued_frames = 100000\n");
  for (int id = 1; id <= servos; ++id)
    text += QStringLiteral("[servo %1]\nstream_rate_hz = %2\n").arg(id).arg(rate / servos);
  BenchWindow bench(text);
  CVornixPCToolsDlg& window = bench.Window();
  FrameBus& bus = bench.Bus();
  QCoreApplication::processEvents();
  const double startMb = ResidentMb();
  window.ToggleAnglePrint();
  bus.SendFrame(AnglePrintStart(0));  // the other servos stream too

  auto* view = window.Controls().As<LogView>(main_ids::kLogView);
  StallProbe probe;
  probe.clock.start();
  probe.Arm();
  double peakMb = startMb, afterClearMb = 0;
  size_t lastLines = 0, linesAtClear = 0;
  long lines = 0;
  int ticks = 0;
  // Every 10 ms: the lines that went in, and once the view cleared itself the
  // memory 200 ms later, when the clear has given its memory back.
  constexpr int kTickMs = 10;
  QEventLoop run;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    ++ticks;
    const size_t now = view->LineCount();
    if (now < lastLines && afterClearMb == 0) {
      QTimer::singleShot(200, [&] {
        afterClearMb = ResidentMb();
        linesAtClear = view->LineCount();
      });
    }
    lines += long(now >= lastLines ? now - lastLines : now);
    lastLines = now;
    if (ticks % 100 == 0) peakMb = std::max(peakMb, ResidentMb());
    if (ticks % 1000 == 0)
      std::printf("  %3d s: %zu lines in the view, RSS %.1f MB, worst stall so far %.2f ms\n", ticks / 100, now,
                  ResidentMb(), probe.worstMs);
    if (ticks < seconds * 1000 / kTickMs) return;
    // A loop of its own, the probe stopped first: QCoreApplication::quit()
    // would close the window, whose closing (settings written and flushed to
    // disk) is no stall of a flooded window.
    probe.stopped = true;
    run.quit();
  });
  sampler.start(kTickMs);
  run.exec();
  std::printf(
      "%d frames/s for %d s: %.0f lines/s into the view; longest event-loop stall %.2f ms (%ld above 16 ms); RSS "
      "start %.1f MB, peak %.1f MB, end %.1f MB, 200 ms after the clear at 2,000,000 lines %s\n",
      rate, seconds, lines / double(seconds), probe.worstMs, probe.over16, startMb, peakMb, ResidentMb(),
      afterClearMb > 0
          ? qPrintable(QString::asprintf("%.1f MB (%zu lines in the view again)", afterClearMb, linesAtClear))
          : "(not reached)");
  window.ToggleAnglePrint();
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  std::vector<int> rates;
  for (int i = 2; i < argc; ++i) rates.push_back(std::atoi(argv[i]));
  if (rates.empty()) rates = {50000, 300000};
  for (int rate : rates) vornix::Flood(rate, seconds);
  return 0;
}
