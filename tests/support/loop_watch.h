#pragma once
// Runs the event loop until a condition holds, counting the turns of a 5 ms
// timer and the longest gap between them: a handler that blocked the
// window's thread shows as few turns and a long gap.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace vornix {

struct LoopWatch {
  int turns = 0;
  qint64 longestGapMs = 0;
  // False when `done` did not come within `ms`.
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
