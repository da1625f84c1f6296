// The processor time of the main window (offscreen) with servo 1 streaming
// its status at 1 kHz while angle printing shows it and the log view follows
// the new lines, and connected but idle before that. Twice: on the
// in-process bench (bus-time model on), where the simulated servo runs
// inside the tool's receive thread, and on vornix-servo-bench as a separate
// process over "485", where the tool's process holds nothing but the tool.
// Each span: the share of one core of the window's thread, the receive
// thread, the rest and the whole process.
//
//   window_stream_bench [seconds per span, default 10]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "bench/window/bench_window.h"
#include "bench/window/servo_bench_process.h"
#include "bench/window/thread_cpu.h"
#include "dialogs/log_view.h"

namespace vornix {
namespace {

// Runs the event loop for `seconds`; the shares of one core used, in percent.
ThreadShares SharesWhileRunning(int seconds, const std::set<pid_t>& receive) {
  const ProcessTimes before = TakeProcessTimes();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  return SharesBetween(before, TakeProcessTimes(), receive, wall.nsecsElapsed() / 1e9);
}

void PrintShares(const char* what, const ThreadShares& s) {
  std::printf("  %s: process CPU %.2f %% of one core (window thread %.2f, receive thread %.2f, others %.2f)\n", what,
              s.total, s.window, s.receive, s.others);
}

// Idle, then streaming; `receive` are the threads the connect started.
void Measure(CVornixPCToolsDlg& window, int seconds, const std::set<pid_t>& receive) {
  PrintShares("connected and idle", SharesWhileRunning(seconds, receive));
  window.ToggleAnglePrint();
  SharesWhileRunning(1, receive);  // the stream starts and the view fills its first screen
  auto* view = window.Controls().As<LogView>(main_ids::kLogView);
  const size_t linesBefore = view->LineCount();
  const ThreadShares streaming = SharesWhileRunning(seconds, receive);
  char what[160];
  std::snprintf(what, sizeof what, "servo 1 streaming at 1 kHz, log view following (%s, %zu lines in)",
                view->IsAtBottom() ? "at the bottom" : "NOT at the bottom", view->LineCount() - linesBefore);
  PrintShares(what, streaming);
  window.ToggleAnglePrint();
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  using namespace vornix;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  setvbuf(stdout, nullptr, _IONBF, 0);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  double load[3] = {};
  if (getloadavg(load, 3) > 0)
    std::printf("load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN));
  const QString benchText = QStringLiteral("[bench]\n[servo 1]\nstream_rate_hz = 1000\n");
  {
    std::printf("in-process bench over \"CAN-II\" (the simulated servo runs in the receive thread), %d s a span:\n",
                seconds);
    const std::set<pid_t> before = ThreadIds();
    BenchWindow bench(benchText);
    Measure(bench.Window(), seconds, NewThreads(before));
  }
  {
    ServoBenchWindow bench(benchText, 19871);
    bench.Window().Controls().As<QComboBox>(main_ids::kServoId)->setEditText(QStringLiteral("1"));
    std::printf("vornix-servo-bench as a separate process over \"485\" (the tool alone), %d s a span:\n", seconds);
    Measure(bench.Window(), seconds, bench.ReceiveThreads());
  }
  return 0;
}
