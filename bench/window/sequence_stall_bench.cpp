// The longest stall of the window's event loop while each servo sequence
// runs on the in-process bench: a factory restore (with the scan after it),
// a lock test, a scan, and an upgrade of one servo (with the batch's end).
// The probe is a 1 ms timer re-armed at every tick; its worst lateness is
// the longest the window's thread did not get back to its event loop. Each
// stall above 16 ms is explained: the longest event delivered meanwhile.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "app/window_timers.h"
#include "bench/window/bench_window.h"
#include "bench/window/timed_application.h"
#include "ops/factory.h"
#include "ops/lock_test.h"

namespace vornix {
namespace {

constexpr int kFilePathEdit = 1001;

// Starts `operation` from the event loop, then runs the loop until `done`
// holds and 300 ms more (what the end of a sequence starts, a scan, counts too).
double StallDuring(const char* name, const std::function<void()>& operation, const std::function<bool()>& done) {
  StallProbe probe;
  probe.clock.start();
  TimedApplication::Instance()->StartWatch();
  QElapsedTimer wall;
  wall.start();
  probe.Arm();
  bool started = false;
  QTimer::singleShot(20, [&] {
    operation();
    started = true;
  });
  qint64 doneAt = -1;
  while (wall.elapsed() < 120000) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!started) continue;
    if (doneAt < 0 && done()) doneAt = wall.elapsed();
    if (doneAt >= 0 && wall.elapsed() > doneAt + 300) break;
  }
  probe.stopped = true;
  TimedApplication::Instance()->StopWatch();
  std::printf("%-28s longest event-loop stall %8.1f ms  (%ld ticks over 16 ms, took %lld ms)\n", name, probe.worstMs,
              probe.over16, static_cast<long long>(doneAt));
  for (const std::string& stall : probe.stalls) std::printf("  %s\n", stall.c_str());
  return probe.worstMs;
}

// A window just shown paints itself first: that first paint (its fonts and
// glyphs loaded, some 20 ms) is the window's start, not a sequence's stall.
void LetTheNewWindowPaint() {
  QElapsedTimer wall;
  wall.start();
  while (wall.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  using namespace vornix;
  TimedApplication app(argc, argv);
  {
    BenchWindow bench("[servo 1]\nfactory_id = 1\n[servo 2]\n");
    CVornixPCToolsDlg& w = bench.Window();
    LetTheNewWindowPaint();
    StallDuring("factory restore", [&] { w.RunFactoryOperation(FactoryOperation::Restore); },
                [&] { return !w.SequenceRunning(); });
    StallDuring("lock test +178", [&] { w.LockTest(LockTarget::Plus178); }, [&] { return !w.SequenceRunning(); });
    StallDuring("scan", [&] { w.ScanDevices(); }, [&] { return !w.SequenceRunning(); });
  }
  {
    BenchWindow bench("[servo 1]\n");
    CVornixPCToolsDlg& w = bench.Window();
    QTemporaryDir folder;
    QFile image(folder.filePath("firmware.bin"));
    if (!image.open(QIODevice::WriteOnly)) return 1;
    QByteArray bytes(20000, 0);
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 17 + i / 97);
    image.write(bytes);
    image.close();
    w.Controls().SetText(kFilePathEdit, image.fileName());
    LetTheNewWindowPaint();
    // The transfer, the batch's closing pause and the scan after it.
    const auto upgradeRunning = [&] { return w.Timers().IsRunning(kUpgradeMonitorTimer) || w.SequenceRunning(); };
    StallDuring("upgrade of one servo", [&] { w.StartUpgrade(); }, [&] { return !upgradeRunning(); });
  }
  return 0;
}
