#pragma once
// Processor time per thread of this process and of a whole other process,
// read from the kernel's CPU clocks (nanoseconds, not the 10 ms ticks of
// /proc/.../stat), so that a benchmark can say what the window's thread, the
// receive thread and a separate bench program each cost.

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <map>
#include <set>

namespace vornix {

// The kernel's clock ids for another thread's or process's CPU time (what
// pthread_getcpuclockid and clock_getcpuclockid make): ~id << 3, then the
// scheduler clock (2), with bit 2 set for a single thread.
inline double CpuClockSeconds(pid_t id, bool thread) {
  const clockid_t clock = clockid_t((~unsigned(id)) << 3) | (thread ? 6 : 2);
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Every thread of this process now, by thread id, and the whole process
// (which also counts the threads that have ended).
struct ProcessTimes {
  std::map<pid_t, double> threads;  // seconds
  double process = 0;
};

inline ProcessTimes TakeProcessTimes() {
  ProcessTimes times;
  auto& threads = times.threads;
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const pid_t tid = pid_t(task.toInt());
    threads[tid] = CpuClockSeconds(tid, true);
  }
  times.process = CpuClockSeconds(getpid(), false);
  return times;
}

inline std::set<pid_t> ThreadIds() {
  std::set<pid_t> ids;
  for (const auto& [tid, seconds] : TakeProcessTimes().threads) ids.insert(tid);
  return ids;
}

// The threads of this process that are not in `before`.
inline std::set<pid_t> NewThreads(const std::set<pid_t>& before) {
  std::set<pid_t> now = ThreadIds();
  for (pid_t tid : before) now.erase(tid);
  return now;
}

// The share of one core, in percent, that each group of threads used between
// two snapshots over `wallSeconds`: the window's thread (the main one), the
// threads in `receive` (those the connect started), the others, and the
// whole process.
struct ThreadShares {
  double window = 0, receive = 0, others = 0, total = 0;
};

inline ThreadShares SharesBetween(const ProcessTimes& before, const ProcessTimes& after, const std::set<pid_t>& receive,
                                  double wallSeconds) {
  ThreadShares shares;
  for (const auto& [tid, seconds] : after.threads) {
    const auto earlier = before.threads.find(tid);
    const double used = seconds - (earlier == before.threads.end() ? 0 : earlier->second);
    const double share = 100.0 * used / wallSeconds;
    (tid == getpid() ? shares.window : receive.count(tid) ? shares.receive : shares.others) += share;
  }
  shares.total = 100.0 * (after.process - before.process) / wallSeconds;
  return shares;
}

}  // namespace vornix
