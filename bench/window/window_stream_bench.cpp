// The processor time of the main window (offscreen) on the in-process bench
// (bus-time model on): connected and idle, then with servo 1 streaming its
// status at 1 kHz while angle printing shows it and the log view follows the
// new lines. The share of one core the whole process used over each span.
//
//   window_stream_bench [seconds per span, default 10]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "bench/window/bench_window.h"
#include "dialogs/log_view.h"

namespace vornix {
namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// Runs the event loop for `seconds` and returns the share of one core used, in percent.
double CpuShareWhileRunning(int seconds) {
  const double cpu0 = CpuSeconds();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return 100.0 * (CpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  using namespace vornix;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  BenchWindow bench(QStringLiteral("[bench]\n[servo 1]\nstream_rate_hz = 1000\n"));
  const double idle = CpuShareWhileRunning(seconds);
  std::printf("window connected and idle for %d s: process CPU %.2f %% of one core\n", seconds, idle);

  bench.Window().ToggleAnglePrint();
  CpuShareWhileRunning(1);  // the stream starts and the view fills its first screen
  auto* view = bench.Window().Controls().As<LogView>(main_ids::kLogView);
  const size_t linesBefore = view->LineCount();
  const double streaming = CpuShareWhileRunning(seconds);
  std::printf(
      "window with servo 1 streaming at 1 kHz for %d s, log view following (%s, %zu lines in): process CPU %.2f %% "
      "of one core\n",
      seconds, view->IsAtBottom() ? "at the bottom" : "NOT at the bottom", view->LineCount() - linesBefore, streaming);
  bench.Window().ToggleAnglePrint();
  return 0;
}
