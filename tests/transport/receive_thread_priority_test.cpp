// The receive thread asks for the scheduler's short slice, so that on a busy
// machine its wake-up takes the CPU at once instead of at the next tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "sim/bench_channel.h"
#include "transport/connection.h"
#include "transport/thread_priority.h"

namespace vornix {
namespace {

using namespace std::chrono;

// The bench behind PCAN; notes the slice of the thread that waits on it.
class SliceWatchingBench : public CanChannelProvider {
 public:
  // Both arguments are ignored, and each handle returned works on this object's one channel_, so
  // the bench must outlive its handles.
  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<Handle>(*this);
  }
  // Stored by the waiting thread and polled by the test's thread, hence atomic; zero means that no
  // wait has begun.
  std::atomic<uint64_t> waiterSliceNs{0};

 private:
  struct Handle : CanChannel {
    explicit Handle(SliceWatchingBench& b) : bench(b) {}
    bool Open(const CanChannelConfig& config) override { return bench.channel_.Open(config); }
    void Close() override { bench.channel_.Close(); }
    bool Send(const CanFrame& frame, bool fd) override { return bench.channel_.Send(frame, fd); }
    bool Receive(CanFrame& frame, bool& fd) override { return bench.channel_.Receive(frame, fd); }
    WaitOutcome WaitForReceive(const WakeSignal& wake, microseconds timeout, std::string& cause) override {
      // Read on the calling thread before it blocks, so the value belongs to whichever thread does
      // the waiting.
      bench.waiterSliceNs.store(ThisThreadSliceNs());
      return bench.channel_.WaitForReceive(wake, timeout, cause);
    }
    SliceWatchingBench& bench;
  };
  sim::BenchChannel channel_{sim::DefaultBenchConfig()};
};

// Measures a new thread that has made no request of its own; the join makes its plain write to
// slice visible before the return.
uint64_t FreshThreadSliceNs() {
  uint64_t slice = 0;
  std::thread([&] { slice = ThisThreadSliceNs(); }).join();
  return slice;
}

TEST(ReceiveThreadPriority, TheReceiveThreadWaitsWithTheShortSlice) {
  const uint64_t defaultSlice = FreshThreadSliceNs();
  if (defaultSlice == 0) GTEST_SKIP() << "this kernel does not report a thread's time slice (before Linux 6.12)";
  // Were the default already the short slice, the final check would pass without the receive
  // thread asking for anything.
  ASSERT_NE(defaultSlice, kShortSliceNs) << "a thread that asks for nothing keeps the default";

  // Declared before the connection, so it is destroyed after it.
  SliceWatchingBench bench;
  AdapterRoutes routes;
  routes["PCAN"].channel = "bench";
  FrameBus bus;
  Connection connection(bus, OpenAdapterLibraries(routes, bench));
  ConnectRequest request;
  request.baud = 1000000;
  ASSERT_EQ(connection.Connect("PCAN", request).code, kConnectOk);
  // Connect may return before the receive thread first waits, so poll for a nonzero slice; the
  // deadline keeps a missing wait from hanging the test.
  const auto deadline = steady_clock::now() + seconds(30);
  while (bench.waiterSliceNs.load() == 0 && steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(1));
  connection.Release("PCAN");
  EXPECT_EQ(bench.waiterSliceNs.load(), kShortSliceNs);
}

}  // namespace
}  // namespace vornix
