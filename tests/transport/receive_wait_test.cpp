// The receive thread's waits on the in-process bench, through every adapter
// kind's library layer: a release ends a blocked wait, and frames that fall
// due while the thread sleeps are all taken, in order. How soon a release
// ends the wait is measured in bench/receive.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "servo/commands.h"
#include "sim/bench_channel_provider.h"
#include "transport/adapter_kind.h"
#include "transport/connection.h"

namespace vornix {
namespace {

using namespace std::chrono;

constexpr std::string_view kCanKinds[] = {adapter_kind::kPcan, adapter_kind::kCanII, adapter_kind::kUsbCanFd,
                                          adapter_kind::kGcanIIC, adapter_kind::kLanMa};

struct BenchConnection {
  QTemporaryDir folder;
  sim::BenchChannelProvider channels;
  FrameBus bus;
  std::unique_ptr<Connection> connection;

  // Every kind's library runs on its own bench made from `benchFile`.
  explicit BenchConnection(const std::string& benchFile) {
    const std::string path = folder.filePath("bench.txt").toStdString();
    std::ofstream(path) << benchFile;
    AdapterRoutes routes;
    for (std::string_view kind : kCanKinds) routes[std::string(kind)].channel = "bench:" + path;
    connection = std::make_unique<Connection>(bus, OpenAdapterLibraries(routes, channels));
  }
  uint8_t Connect(std::string_view kind) {
    ConnectRequest request;
    request.baud = 5000000;
    request.showMessage = [](const std::string& text) { ADD_FAILURE() << text; };
    return connection->Connect(kind, request).code;
  }
};

TEST(ReceiveWait, ReleaseEndsABlockedWaitForEveryKind) {
  for (std::string_view kind : kCanKinds) {
    BenchConnection bench("[bench]\n");
    ASSERT_EQ(bench.Connect(kind), kConnectOk) << kind;
    // Nothing is due: the thread sleeps in its longest wait (or has not reached it yet).
    EXPECT_TRUE(bench.connection->Release(kind)) << kind;
    EXPECT_EQ(bench.bus.Connected.load(), 0) << kind;
  }
}

// 10,000 register reads sent at once, whose answers fall due a tenth of a
// second later while the thread sleeps until the first of them.
TEST(ReceiveWait, AnswersThatFallDueWhileTheThreadSleepsAreAllTakenInOrder) {
  constexpr int kFrames = 10000, kPerServo = kFrames / 2;
  std::string file = "[bench]\nlatency_us = 100000\nbit_timing = off\nmax_queued_frames = 20000\n";
  for (int servo = 1; servo <= 2; ++servo) {
    file += "[servo " + std::to_string(servo) + "]\n";
    for (int k = 0; k < kPerServo; ++k) {
      const int n = (servo - 1) * kPerServo + k;
      char line[64];
      std::snprintf(line, sizeof line, "register %d %d = %02x %02x\n", k / 32, k % 32, n & 0xFF, n >> 8);
      file += line;
    }
  }
  BenchConnection bench(file);
  ASSERT_EQ(bench.Connect(adapter_kind::kCanII), kConnectOk);
  for (int servo = 1; servo <= 2; ++servo)
    for (int k = 0; k < kPerServo; ++k) bench.bus.SendFrame(RegisterRead(servo, k / 32, k % 32));
  // A reader that falls behind by a whole ring loses the oldest, counted.
  int taken = 0, last = -1;
  FrameRecord frame;
  while (last < kFrames - 1 && bench.bus.Receive().WaitForUnread(seconds(60))) {
    while (bench.bus.Receive().TakeOldest(frame)) {
      const int n = frame.data[0] | frame.data[1] << 8;
      ASSERT_GT(n, last);
      last = n;
      ++taken;
    }
  }
  EXPECT_EQ(last, kFrames - 1);
  EXPECT_EQ(taken + int(bench.bus.Receive().DroppedCount()), kFrames);
  // The receive thread writes a frame's log line after it stores the frame
  // in the ring: the last lines may still be on their way.
  int logged = 0;
  const auto deadline = steady_clock::now() + seconds(60);
  while (logged < kFrames && steady_clock::now() < deadline) {
    const std::string log = bench.bus.Log().TakeAll();
    for (size_t at = log.find("<R> "); at != std::string::npos; at = log.find("<R> ", at + 1)) ++logged;
    if (logged < kFrames) std::this_thread::sleep_for(milliseconds(1));
  }
  EXPECT_EQ(logged, kFrames) << "every answer is logged";
  bench.connection->Release(adapter_kind::kCanII);
}

}  // namespace
}  // namespace vornix
