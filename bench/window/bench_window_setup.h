#pragma once
// What the window benchmarks share: a quiet message sink, the resident
// memory, the event-loop stall probe, and a bench folder whose Adapters.ini
// routes "CAN-II" to the in-process bench described by `benchText`.

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

// Re-arms a 1 ms single-shot timer and keeps the worst lateness. The timer
// goes with the probe: a later run's probe never gets an earlier one's ticks.
struct StallProbe {
  QObject owner;
  QElapsedTimer clock;
  qint64 armedNs = 0;
  double worstMs = 0;
  long over16 = 0;
  bool stopped = false;
  void Arm() {
    armedNs = clock.nsecsElapsed();
    QTimer::singleShot(1, Qt::PreciseTimer, &owner, [this] {
      if (stopped) return;
      const double late = (clock.nsecsElapsed() - armedNs) / 1e6 - 1.0;
      worstMs = std::max(worstMs, late);
      if (late > 16.0) ++over16;
      Arm();
    });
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
