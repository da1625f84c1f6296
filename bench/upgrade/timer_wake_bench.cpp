// How late a thread asleep until a set moment wakes on this machine: the
// floor under every frame a sleeping reader is woken for. A thread arms a
// timer descriptor for an absolute moment and sleeps on it in ppoll, as the
// bench's reader does for the frame it waits for (1 us timer slack, the
// receive thread's short slice), and notes the clock when it runs again. The
// same with a plain clock_nanosleep to the same moment, and with the thread
// pinned to one CPU (no migration). Beside each: the thread's own CPU time
// for one sleep and wake-up, which a virtual machine may charge generously. The 478 us row is a standard-frame
// upgrade's wait for each acknowledgement. Last, the timer descriptor with a
// second timer set 150 us before the moment that wakes nobody: on a virtual
// machine whose host polls a halted CPU for a while before it lets go of it,
// that interrupt alone makes a long sleep wake like a short one, which shows
// where the lateness comes from. Nothing spins here.
//
//   timer_wake_bench [SAMPLES]   (1000 by default; the 5 ms row a fifth, the 20 ms row (a stream's batch) a twentieth)
#include <poll.h>
#include <sched.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "transport/thread_priority.h"
#include "transport/timer_slack.h"

namespace {

enum class Way { kTimerDescriptor, kNanosleep, kTimerDescriptorNudged };

// How long before the moment the nudged sleep has a second timer fire, which
// wakes nobody: it only brings the CPU out of its halt once more.
constexpr int64_t kNudgeBeforeNs = 150000;

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

timespec At(int64_t ns) { return {time_t(ns / 1000000000), long(ns % 1000000000)}; }

// One sleep until `dueNs`; returns how late the thread ran again, in ns.
int64_t SleepUntil(Way way, int timer, int nudge, int64_t dueNs) {
  if (way == Way::kNanosleep) {
    const timespec due = At(dueNs);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
    }
  } else {
    const itimerspec when{{0, 0}, At(dueNs)};
    timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr);
    if (way == Way::kTimerDescriptorNudged) {
      const itimerspec before{{0, 0}, At(dueNs - kNudgeBeforeNs)};
      timerfd_settime(nudge, TFD_TIMER_ABSTIME, &before, nullptr);
    }
    pollfd waiting{timer, POLLIN, 0};
    const timespec limit{1, 0};
    ppoll(&waiting, 1, &limit, nullptr);
    uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t n = read(timer, &expirations, sizeof expirations);
  }
  return NowNs() - dueNs;
}

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Row {
  double p50, p99, mean;
  double cpuPerWakeUs;  // the thread's own CPU time for one sleep and wake-up
  int cpuChanges;
};

Row Measure(Way way, int64_t sleepUs, int samples, bool pinned) {
  Row row{};
  std::thread sleeper([&] {
    vornix::UseBusTimerSlack();
    vornix::UseShortSlice(true);
    if (pinned) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu(), &one);
      sched_setaffinity(0, sizeof one, &one);
    }
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const int nudge = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    std::vector<double> lateUs;
    int cpu = sched_getcpu();
    const int64_t cpuStart = ThreadCpuNs();
    for (int i = 0; i < samples; ++i) {
      lateUs.push_back(double(SleepUntil(way, timer, nudge, NowNs() + sleepUs * 1000)) / 1000.0);
      const int now = sched_getcpu();
      row.cpuChanges += now != cpu;
      cpu = now;
    }
    row.cpuPerWakeUs = double(ThreadCpuNs() - cpuStart) / 1000.0 / samples;
    close(timer);
    close(nudge);
    std::sort(lateUs.begin(), lateUs.end());
    double sum = 0;
    for (double v : lateUs) sum += v;
    row.p50 = lateUs[lateUs.size() / 2];
    row.p99 = lateUs[lateUs.size() * 99 / 100];
    row.mean = sum / double(lateUs.size());
  });
  sleeper.join();
  return row;
}

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  return std::getline(in, line) ? line : "(none)";
}

void Print(const char* way, int64_t sleepUs, int samples, const Row& row) {
  std::printf(
      "  %-40s sleep %5lld us x %4d: late p50 %6.1f us, p99 %6.1f us, mean %6.1f us; CPU %5.1f us a wake-up; "
      "CPU changed %d times\n",
      way, static_cast<long long>(sleepUs), samples, row.p50, row.p99, row.mean, row.cpuPerWakeUs, row.cpuChanges);
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  std::printf("a sleeping thread's wake-up after its moment (cpuidle driver %s, clock source %s, %u CPUs):\n",
              FirstLine("/sys/devices/system/cpu/cpuidle/current_driver").c_str(),
              FirstLine("/sys/devices/system/clocksource/clocksource0/current_clocksource").c_str(),
              std::thread::hardware_concurrency());
  for (const int64_t sleepUs : {50, 100, 200, 300, 478, 1000, 5000, 20000}) {
    const int n = sleepUs >= 20000 ? samples / 20 : sleepUs >= 5000 ? samples / 5 : samples;
    Print("ppoll on a timer descriptor", sleepUs, n, Measure(Way::kTimerDescriptor, sleepUs, n, false));
    Print("clock_nanosleep", sleepUs, n, Measure(Way::kNanosleep, sleepUs, n, false));
  }
  Print("ppoll on a timer descriptor, one CPU", 478, samples, Measure(Way::kTimerDescriptor, 478, samples, true));
  Print("clock_nanosleep, one CPU", 478, samples, Measure(Way::kNanosleep, 478, samples, true));
  for (const int64_t sleepUs : {300, 478, 1000})
    Print("timer descriptor, nudged 150 us before", sleepUs, samples,
          Measure(Way::kTimerDescriptorNudged, sleepUs, samples, false));
  return 0;
}
