// What the receive thread costs while nothing arrives, and how soon a frame
// the peer wrote is in the ring: on the in-process bench ("CAN-II" on a bench
// channel) and over a pseudo-terminal ("485" at 115200 baud, this program
// writing the peer's SerialFrames on the master side). Two figures: when the
// receive side stored the frame, and when a reader blocked on the ring had
// it (see Watch). This program's thread never spins, so it adds no load of
// its own beside the receive thread.
//
//   receive_wait_bench [idle seconds, default 10]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/bench_channel_provider.h"
#include "transport/adapter_kind.h"
#include "transport/clock.h"
#include "transport/connection.h"
#include "transport/serial_frame.h"

namespace vornix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLatencySamples = 2000;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto s = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return s(usage.ru_utime) + s(usage.ru_stime);
}

// Share of one core the whole process used while connected and idle.
void ReportIdleCpu(const char* link, double seconds) {
  const double cpu0 = CpuSeconds();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%s: idle connected %.1f s, process CPU %.2f %% of one core\n", link, wall,
              100.0 * (CpuSeconds() - cpu0) / wall);
}

// How the end of a sample is seen: by the time stamp of the frame's "<R>"
// line (milliseconds with three decimals, on the clock elapsed_us reads),
// which the receive side takes on its own thread right after the store, while
// this thread only looks now and then, so nobody waits on the ring and the
// store wakes nobody; or by this thread, blocked on the ring, taking the frame.
enum class Watch { kStored, kTakenByBlockedReader };

double SampleUs(FrameBus& bus, Watch watch, Clock::time_point written, int64_t writtenUs) {
  if (watch == Watch::kTakenByBlockedReader) {
    FrameRecord record;
    while (!bus.Receive().TakeOldest(record)) bus.Receive().WaitForUnread(std::chrono::seconds(1));
    return std::chrono::duration<double, std::micro>(Clock::now() - written).count();
  }
  std::string log;
  size_t at = std::string::npos;
  while ((at = (log += bus.Log().TakeAll()).find("<R>")) == std::string::npos)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const size_t lineEnd = log.rfind('\n', at);
  return std::atof(log.c_str() + (lineEnd == std::string::npos ? 0 : lineEnd + 1)) * 1000.0 - double(writtenUs);
}

// kLatencySamples frames, each written by `write` half a millisecond after the last was seen.
void ReportLatency(const char* link, FrameBus& bus, const std::function<void()>& write) {
  for (const Watch watch : {Watch::kStored, Watch::kTakenByBlockedReader}) {
    std::vector<double> us;
    for (int i = 0; i < kLatencySamples; ++i) {
      bus.Receive().DiscardUnread();
      bus.Log().TakeAll();
      const auto written = Clock::now();
      const int64_t writtenUs = elapsed_us();
      write();
      us.push_back(SampleUs(bus, watch, written, writtenUs));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::sort(us.begin(), us.end());
    std::printf("%s: written to %s, %zu frames: p50 %.1f us, p99 %.1f us, max %.1f us\n", link,
                watch == Watch::kStored ? "stored in the ring" : "taken by a reader blocked on the ring", us.size(),
                us[us.size() / 2], us[us.size() * 99 / 100], us.back());
  }
}

ConnectRequest Request(int baud, std::string port) {
  ConnectRequest request;
  request.baud = baud;
  request.serialPort = std::move(port);
  request.showMessage = [](const std::string& text) { std::printf("message: %s\n", text.c_str()); };
  return request;
}

void InProcessBench(double idleSeconds) {
  char path[] = "/tmp/receive-wait-bench-XXXXXX";
  const int fd = mkstemp(path);
  // One servo, replies at once, no wire time: the delay measured is the receive thread's.
  const std::string text = "[bench]\nlatency_us = 0\nbit_timing = off\n[servo 1]\n";
  if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
  close(fd);
  sim::BenchChannelProvider channels;
  AdapterRoutes routes;
  routes[std::string(adapter_kind::kCanII)].channel = std::string("bench:") + path;
  FrameBus bus;
  Connection connection(bus, OpenAdapterLibraries(routes, channels));
  if (connection.Connect(adapter_kind::kCanII, Request(1000000, "")).code != kConnectOk) std::abort();
  ReportIdleCpu("in-process bench", idleSeconds);

  // The angle query: one reply frame, due as the request is sent.
  CanFrame query;
  query.id = {1, 0, 0, 0};
  query.length = 3;
  query.data[0] = 0x4F;
  ReportLatency("in-process bench", bus, [&] { bus.SendFrame(query); });
  // Nothing is due: the thread sleeps in its longest wait, which the release ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto releasing = Clock::now();
  connection.Release(adapter_kind::kCanII);
  std::printf("in-process bench: release of a sleeping receive thread took %.1f ms (its longest wait is 100 ms)\n",
              std::chrono::duration<double, std::milli>(Clock::now() - releasing).count());
  unlink(path);
}

void PtyBench(double idleSeconds) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  FrameBus bus;
  Connection connection(bus, AdapterLibraries{});
  if (connection.Connect(adapter_kind::kRs485, Request(115200, ptsname(master))).code != kConnectOk) std::abort();
  ReportIdleCpu("pty 115200", idleSeconds);

  CanFrame frame;
  frame.id = {1, 0, 0, 0};
  frame.length = 8;
  frame.data = {0xEE, 1, 2, 3, 4, 5, 6, 7};
  std::array<uint8_t, kSerialFrameSendBuffer> bytes;
  const size_t size = BuildSerialFrame(frame, bytes);
  ReportLatency("pty 115200", bus, [&] {
    if (write(master, bytes.data(), size) != ssize_t(size)) std::abort();
  });
  std::printf("pty 115200: a %zu-byte frame's own wire time is %.0f us (a pty adds none)\n", size,
              size * 10 * 1e6 / 115200);
  connection.Release(adapter_kind::kRs485);
  close(master);
}

}  // namespace
}  // namespace vornix

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  vornix::InProcessBench(idleSeconds);
  vornix::PtyBench(idleSeconds);
  return 0;
}
