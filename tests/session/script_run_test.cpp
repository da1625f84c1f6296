// Script runs as the session's sequences on the simulated bench: the run's
// cancel comes from the session, so Ctrl+C, Stop and "全部停止" end it in
// any wait of its worker, and after the cancel only the trace family's
// closing simulation-mode frame goes out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "servo/commands.h"
#include "session/script_run_sequence.h"
#include "tests/support/bench_connection.h"
#include "tests/support/recorded_events.h"

namespace vornix {
namespace {

using Received = sim::SimulatedBus::ReceivedFrame;

struct ScriptRun : testing::Test {
  ScriptRun() { bench.bench.Bus().ClearHistory(); }
  ~ScriptRun() override { std::filesystem::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<Received> Frames() { return bench.bench.Bus().History(); }
  static bool WaitUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  }

  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vornix-script-run-" + std::to_string(::getpid()) + "-" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
  BenchConnection bench;
  ServoSession session{bench.bus, bench.clock};
  ScriptRunState state;
  ScriptRunSequence run{session, state};
  RecordedEvents events;
};

// Each wait of the worker, and the way the cancel reaches it: the frames
// before the cancel, then nothing but the closing simulation-mode frame.
TEST_F(ScriptRun, CancelInEachWaitEndsTheRunWithNothingMoreSent) {
  const struct {
    const char* name;
    const char* file;
    const char* text;
    bool paused;
    size_t framesBefore;  // sent before the cancel, simulation frames included
    bool stopAll;         // "全部停止" rather than the run's own cancel
  } cases[] = {
      {"text line's sleep", "slow.txt", "00 02:b1:99999999\nb1\n", false, 1, false},
      {"text line's sleep, 全部停止", "slow.txt", "00 02:b1:99999999\nb1\n", false, 1, true},
      {"trace's spinning pace", "slow.trc",
       "1 0.0 DT 0002 Rx 1 b1\n2 1.0 DT 0002 Rx 1 b2\n3 9999999.0 DT 0002 Rx 1 b3\n", false, 3, false},
      {"paused before the first line", "paused.trc", "1 0.0 DT 0002 Rx 1 b1\n", true, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bench.bench.Bus().ClearHistory();
    state.paused = c.paused;
    ASSERT_EQ(run.Start({2, Write(c.file, c.text), 1, {}}, events), ScriptStart::Started);
    ASSERT_TRUE(WaitUntil([&] { return Frames().size() >= c.framesBefore; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a frame after the wait began would show below
    ASSERT_EQ(Frames().size(), c.framesBefore);
    ASSERT_TRUE(run.Running());
    if (c.stopAll)
      session.StopAll();
    else
      run.Cancel();
    ASSERT_TRUE(WaitUntil([&] { return !run.Running(); })) << "the worker's wait ends at the cancel";
    run.Replay().Join();
    std::vector<Received> after = Frames();
    after.erase(after.begin(), after.begin() + std::ptrdiff_t(c.framesBefore));
    if (c.stopAll) {  // its own stops: the speed stops and stream off of the listed servos (none here), then ID 0's
      std::erase_if(after, [](const Received& r) { return r.frame.data[0] == opcode::kAnglePrint; });
    }
    const bool trace = std::string(c.file).ends_with(".trc");
    ASSERT_EQ(after.size(), trace ? 1u : 0u);
    if (trace) EXPECT_EQ(after[0].frame.data[0], opcode::kSimulationMode) << "send-only mode closes its trace";
    state.running = false;
    state.paused = false;
  }
}

// The command line's form: the run to its end over the same worker, Ctrl+C
// cancelling it through the command line's token.
TEST_F(ScriptRun, BlockingFormRunsToTheEndOrToTheCancel) {
  const CancelToken never;
  int polls = 0;
  EXPECT_EQ(RunScript(run, {2, Write("two.txt", "b1\nb2\n"), 1, {}}, events, never, [&] { ++polls; }),
            ScriptStart::Started);
  EXPECT_EQ(Frames().size(), 2u);
  EXPECT_GE(polls, 1) << "once at the end at least";
  EXPECT_EQ(state.CounterText(), "共2行将执行3行，发送2帧，0行无法解析");

  state.running = false;
  bench.bench.Bus().ClearHistory();
  CancelToken ctrlC;
  std::thread press([&] {
    WaitUntil([&] { return !Frames().empty(); });
    ctrlC.Cancel();
  });
  EXPECT_EQ(RunScript(run, {2, Write("slow.txt", "b1:99999999\nb2\n"), 1, {}}, events, ctrlC), ScriptStart::Started);
  press.join();
  EXPECT_FALSE(run.Running());
  EXPECT_EQ(Frames().size(), 1u);
}

}  // namespace
}  // namespace vornix
