#pragma once
// What the window benchmarks share: a quiet message sink, the resident
// memory, the event-loop stall probe, and a bench folder whose Adapters.ini
// routes "CAN-II" to the in-process bench described by `benchText`.

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/window/timed_application.h"
#include "dialogs/message_sink.h"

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

// What the window's thread had done by a moment: its CPU time, page faults
// and the times the scheduler took the processor from it.
struct ThreadMark {
  double cpuMs = 0;
  long minorFaults = 0, majorFaults = 0, preempted = 0;
  static ThreadMark Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {t.tv_sec * 1e3 + t.tv_nsec / 1e6, u.ru_minflt, u.ru_majflt, u.ru_nivcsw};
  }
};

// Re-arms a 1 ms single-shot timer and keeps the worst lateness. The timer
// goes with the probe: a later run's probe never gets an earlier one's ticks.
// Each stall above 16 ms is explained: how much of it the window's thread ran
// (little: it was not running; all of it: its own work), the longest event
// delivered meanwhile (with a TimedApplication), its page faults and preemptions.
struct StallProbe {
  QObject owner;
  QElapsedTimer clock;
  qint64 armedNs = 0;
  ThreadMark armed;
  double worstMs = 0;
  long over16 = 0;
  bool stopped = false;
  std::vector<std::string> stalls;
  void Arm() {
    armedNs = clock.nsecsElapsed();
    armed = ThreadMark::Now();
    if (auto* app = TimedApplication::Instance()) app->TakeLongest();
    QTimer::singleShot(1, Qt::PreciseTimer, &owner, [this] {
      if (stopped) return;
      const double late = (clock.nsecsElapsed() - armedNs) / 1e6 - 1.0;
      worstMs = std::max(worstMs, late);
      if (late > 16.0) Explain(late);
      Arm();
    });
  }
  void Explain(double lateMs) {
    ++over16;
    const ThreadMark now = ThreadMark::Now();
    char text[700];
    int n =
        std::snprintf(text, sizeof text,
                      "stall %.1f ms at %.1f s: the window's thread ran %.1f ms of it; %ld page faults (%ld major), "
                      "%ld preemptions",
                      lateMs, armedNs / 1e9, now.cpuMs - armed.cpuMs, now.minorFaults - armed.minorFaults,
                      now.majorFaults - armed.majorFaults, now.preempted - armed.preempted);
    if (auto* app = TimedApplication::Instance()) {
      const TimedApplication::Delivery longest = app->TakeLongest();
      std::snprintf(text + n, sizeof text - n, "; longest event %.1f ms (type %d to %s)%s%s", longest.ms,
                    longest.eventType, qPrintable(longest.receiver), longest.blockedIn.isEmpty() ? "" : ", in ",
                    qPrintable(longest.blockedIn));
    }
    stalls.emplace_back(text);
  }
};

inline void WriteBenchFolder(const QTemporaryDir& folder, const QString& benchText) {
  QFile bench(folder.filePath("bench.txt"));
  if (!bench.open(QIODevice::WriteOnly)) std::abort();
  bench.write(benchText.toUtf8());
  bench.close();
  QFile adapters(folder.filePath("Adapters.ini"));
  if (!adapters.open(QIODevice::WriteOnly)) std::abort();
  adapters.write(("[CAN-II]\nchannel=bench:" + bench.fileName() + "\n").toUtf8());
}

}  // namespace vornix
