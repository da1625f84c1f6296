#pragma once
// How the window's event loop turns while a sequence runs: the turns of a
// 5 ms timer and the longest gap between them (a figure to print, not a bound
// a loaded machine could keep).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace vornix {

// Runs the event loop until `done`, counting the turns of a 5 ms timer and
// the longest gap between them; false when `done` did not come in time.
struct LoopWatch {
  int turns = 0;
  qint64 longestGapMs = 0;
  bool Until(const std::function<bool()>& done, int ms = 20000) {
    QEventLoop loop;
    QTimer look;
    QElapsedTimer since;
    since.start();
    look.callOnTimeout([&] {
      ++turns;
      longestGapMs = std::max(longestGapMs, since.restart());
      if (done()) loop.quit();
    });
    look.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
  }
};

}  // namespace vornix
