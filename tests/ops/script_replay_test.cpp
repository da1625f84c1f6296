// Script replay on the simulated bench: what reaches the servos' bus, when,
// and how Start, Stop, Pause and Loop act on a running worker.
#include "ops/script_replay.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "servo/commands.h"
#include "telemetry/telemetry_publisher.h"
#include "tests/support/bench_connection.h"
#include "tests/support/recorded_events.h"
#include "tests/support/udp_receiver.h"

namespace vornix {
namespace {

using namespace std::chrono_literals;
using Received = sim::SimulatedBus::ReceivedFrame;

bool IsSimulationFrame(const Received& r) {
  return r.frame.Identifier() == 0 && r.frame.length == 2 && r.frame.data[0] == opcode::kSimulationMode;
}

// How far the earliest of the frames came before its time: frame i is due
// `spacingUs` x i after the run's schedule started, which was no earlier than
// `startUs` (read before the run was started). At most 0 when every frame
// waited for its time; a loaded machine can only make frames later.
int64_t MostEarlyUs(const std::vector<Received>& frames, int64_t startUs, int64_t spacingUs) {
  int64_t most = INT64_MIN;
  for (size_t i = 0; i < frames.size(); ++i) most = std::max(most, startUs + spacingUs * int64_t(i) - frames[i].atUs);
  return most;
}

struct Replay : testing::Test {
  Replay() { bench.bench.Bus().ClearHistory(); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ScriptStart Start(const std::string& path, int servo = 3, int interval = 1) {
    return replay.Start({servo, path, interval, {}}, events, [this](uint64_t, bool natural) {
      if (natural) ended = true;
    });
  }
  // The frames the bench took, without the simulation-mode frames.
  std::vector<Received> Frames(bool withSimulation = false) {
    std::vector<Received> frames;
    for (const Received& r : bench.bench.Bus().History())
      if (withSimulation || !IsSimulationFrame(r)) frames.push_back(r);
    return frames;
  }
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  void RunToEnd() {
    ASSERT_TRUE(WaitUntil([&] { return !replay.WorkerAlive(); }));
    replay.Join();
  }

  QTemporaryDir dir;
  BenchConnection bench;
  ScriptRunState state;
  ScriptReplay replay{bench.bus, state};
  RecordedEvents events;
  std::atomic<bool> ended{false};
};

TEST_F(Replay, CommandLinesGoToTheSelectedServo) {
  ASSERT_EQ(Start(Write("cmd.txt", "a1 00 10\n\n00 09:ef 01\nee\n")), ScriptStart::Started);
  RunToEnd();
  const std::vector<Received> frames = Frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].frame.Identifier(), 3u);
  EXPECT_EQ(frames[0].frame.length, 3);
  EXPECT_EQ(frames[1].frame.Identifier(), 9u);
  EXPECT_EQ(frames[2].frame.Identifier(), 3u);
  EXPECT_TRUE(ended.load()) << "the natural end asks the front end to Stop";
  EXPECT_EQ(state.CounterText(), "共4行将执行5行，发送3帧，0行无法解析") << "the counter, then the run's summary";
  EXPECT_EQ(Frames(true).size(), 3u) << "a text run sends no simulation frames";
}

// Regression: a classic link sent the first 8 bytes of a longer line, the log
// showed it whole and the summary counted it as sent.
TEST_F(Replay, ALineTheLinkCannotCarryIsCountedAmongThoseNotSent) {
  ASSERT_EQ(Start(Write("long.txt", "a1 00 10\n01 02 03 04 05 06 07 08 09\n")), ScriptStart::Started);
  RunToEnd();
  const std::vector<Received> frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].frame.length, 3);
  EXPECT_EQ(replay.FramesSent(), 1u);
  EXPECT_EQ(replay.FramesNotSent(), 1u);
  EXPECT_EQ(state.CounterText(),
            "共2行将执行3行，发送1帧，0行无法解析，1帧未发送：当前接口每帧最多8字节，9字节的帧未发送！");
  EXPECT_EQ(bench.SentLines(), QStringList{"00 03:a1 00 10 "}) << "the log shows only what went out";
}

TEST_F(Replay, StartChecksInTheirOrder) {
  EXPECT_EQ(replay.Start({0, "", 1, {}}, events), ScriptStart::BadServoId);
  EXPECT_EQ(replay.Start({1, "", 1, {}}, events), ScriptStart::NoPath);
  EXPECT_EQ(Start(dir.filePath("missing.txt").toStdString()), ScriptStart::OpenFailed);
  EXPECT_EQ(Start(dir.path().toStdString()), ScriptStart::OpenFailed);
  EXPECT_EQ(events.messages,
            (QStringList{"设备号错误！", "请先选择执行文件！", "选择的文件不存在2\n", "选择的文件不存在21\n"}));
  EXPECT_EQ(events.statuses.size(), 3) << "\"开始执行文件！\" after the servo check";
  EXPECT_EQ(Start(Write("empty.txt", "")), ScriptStart::EmptyFile);
  EXPECT_EQ(state.CounterText(), "执行文文件为空！！");
  EXPECT_FALSE(replay.WorkerAlive());
}

TEST_F(Replay, TraceKeepsItsRecordedSpacing) {
  std::string trace = ";$FILEVERSION=2.0\n";
  for (int i = 0; i < 20; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%7d %13.3f DT     0005 Rx 2  a6 %02x\n", i + 1, 100.0 + 3.5 * i, i);
    trace += line;
  }
  state.sendOnlySimulation = false;
  const std::string path = Write("run.trc", trace);
  const int64_t startUs = sim::SimulatedBus::SteadyMicroseconds();
  ASSERT_EQ(Start(path), ScriptStart::Started);
  RunToEnd();
  const std::vector<Received> frames = Frames(true);
  ASSERT_EQ(frames.size(), 20u) << "full simulation mode: no simulation frames";
  EXPECT_LE(MostEarlyUs(frames, startUs, 3500), 0) << "sent without waits, the last frame is 66 ms early";
}

TEST_F(Replay, StopCutsALongWaitShortAndNothingIsSentAfterIt) {
  ASSERT_EQ(Start(Write("slow.txt", "00 03:ef 01:99999999\nef 02\n")), ScriptStart::Started);
  ASSERT_TRUE(WaitUntil([&] { return Frames().size() == 1; }));
  const auto stopAt = std::chrono::steady_clock::now();
  replay.Stop();
  replay.Join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 10s) << "the wait was for 27 hours";
  EXPECT_EQ(Frames().size(), 1u);
  EXPECT_FALSE(ended.load()) << "a stopped run does not ask for another Stop";
}

TEST_F(Replay, StopThenStartAtOnceRunsOneWorker) {
  const std::string path = Write("slow.txt", "00 03:ef 01:99999999\n");
  ASSERT_EQ(Start(path), ScriptStart::Started);
  ASSERT_TRUE(WaitUntil([&] { return Frames().size() == 1; }));
  replay.Stop();
  ASSERT_EQ(Start(path), ScriptStart::Started) << "the old worker is waited for";
  ASSERT_TRUE(WaitUntil([&] { return Frames().size() == 2; }));
  replay.Stop();
  replay.Join();
}

TEST_F(Replay, PauseHoldsARunUntilContinue) {
  state.paused = true;
  ASSERT_EQ(Start(Write("cmd.txt", "ef 01\n")), ScriptStart::Started);
  std::this_thread::sleep_for(60ms);
  EXPECT_TRUE(Frames().empty());
  state.paused = false;
  RunToEnd();
  EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(Replay, LoopingTraceSendsTheSimulationFramesOncePerRun) {
  state.looping = true;
  ASSERT_EQ(Start(Write("loop.trc", "1 1.0 DT 0005 Rx 1 a6\n2 2.0 DT 0005 Rx 1 a6\n")), ScriptStart::Started);
  ASSERT_TRUE(WaitUntil([&] { return Frames().size() >= 6; }));
  replay.Stop();
  replay.Join();
  const std::vector<Received> all = Frames(true);
  int on = 0, off = 0;
  for (const Received& r : all)
    if (IsSimulationFrame(r)) (r.frame.data[1] ? on : off)++;
  EXPECT_EQ(on, 1);
  EXPECT_EQ(off, 1);
  EXPECT_TRUE(IsSimulationFrame(all.front()));
  EXPECT_TRUE(IsSimulationFrame(all.back()));
  EXPECT_EQ(all.back().frame.data[1], 0);
}

TEST_F(Replay, LogLinesReplayWithTheirStampsAndExtendedFramesStayExtended) {
  std::string log;
  for (int i = 0; i < 10; ++i) log += std::to_string(500 + 10 * i) + ".000 <S> 00 03:a6 00 \r\n";
  log += "600.000 <S> 00 14 01 83:01 02 \r\n";
  const std::string path = Write("log.txt", log);
  const int64_t startUs = sim::SimulatedBus::SteadyMicroseconds();
  ASSERT_EQ(Start(path, 1), ScriptStart::Started);
  RunToEnd();
  const std::vector<Received> frames = Frames();
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_LE(MostEarlyUs({frames.begin(), frames.begin() + 10}, startUs, 10000), 0)
      << "sent without waits, the tenth frame is 90 ms early";
  EXPECT_EQ(frames[10].frame.format, kExtendedFormat);
  EXPECT_EQ(frames[10].frame.Identifier(), 0x00140183u);
}

// The file shrinks under a looping run: reads past its end are empty lines,
// which count, so the run goes on looping over nothing until it is stopped.
TEST_F(Replay, AFileThatShrinksDuringARunNeitherCrashesNorHangs) {
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "00 03:b1:5\n";
  const std::string path = Write("shrinks.txt", lines);
  state.looping = true;
  ASSERT_EQ(Start(path), ScriptStart::Started);
  ASSERT_TRUE(WaitUntil([&] { return !Frames().empty(); }));
  std::ofstream(path, std::ios::trunc).flush();
  // What was already read goes out; the passes after it find nothing.
  ASSERT_TRUE(WaitUntil([&] { return state.lineCounter.load() < 5 && Frames().size() >= 1; }));
  std::this_thread::sleep_for(300ms);
  const size_t sent = Frames().size();
  EXPECT_LE(sent, 50u);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Frames().size(), sent) << "nothing more to send once the file is empty";
  EXPECT_TRUE(replay.WorkerAlive()) << "still looping";
  replay.Stop();
  replay.Join();
}

// cmd records for motion (A1) and action (AA) commands: TP unsigned for text
// scripts, signed for traces; a trace's identifier 256 is published but not sent.
TEST_F(Replay, MotionCommandsArePublishedAsCmdRecords) {
  UdpReceiver plotJuggler;
  TelemetryPublisher telemetry(plotJuggler.Port());
  telemetry.Open();
  ScriptReplay published(bench.bus, state, &telemetry);
  ASSERT_EQ(published.Start({3, Write("log.txt", "01 00:aa 01 00:1\n1.000 <S> 00 05:aa ff ff 02 00 03 00 \r\n"), 1, {}},
                            events),
            ScriptStart::Started);
  std::optional<std::vector<uint8_t>> datagram = plotJuggler.Receive(30000);
  ASSERT_TRUE(datagram);
  nlohmann::json record = nlohmann::json::from_msgpack(*datagram);
  EXPECT_FALSE(record.contains("cmd256")) << "a text line's identifier must be below 256";
  EXPECT_EQ(record["cmd5"]["TP"], 65535.0);
  EXPECT_EQ(record["cmd5"]["TV"], 2.0);
  EXPECT_EQ(record["cmd5"]["TI"], 3.0);
  ASSERT_TRUE(WaitUntil([&] { return !published.WorkerAlive(); }));
  published.Join();
  state.running = false;

  state.sendOnlySimulation = false;
  bench.bench.Bus().ClearHistory();
  // Identifier 256 is published but not sent; the second line gives the file its one frame.
  ASSERT_EQ(published.Start({3, Write("t.trc", "1 1.0 DT 0100 Rx 3 a1 ff ff\n2 1.0 DT 0005 Rx 1 ee\n"), 1, {}}, events),
            ScriptStart::Started);
  datagram = plotJuggler.Receive(30000);
  ASSERT_TRUE(datagram);
  record = nlohmann::json::from_msgpack(*datagram);
  EXPECT_EQ(record["cmd256"]["TP"], -1.0);
  EXPECT_EQ(record["cmd256"]["TV"], 0.0) << "bytes the line did not supply count as 0";
  ASSERT_TRUE(WaitUntil([&] { return !published.WorkerAlive(); }));
  published.Join();
  ASSERT_EQ(Frames(true).size(), 1u);
  EXPECT_EQ(Frames(true)[0].frame.Identifier(), 5u);
}

// A 2.1 trace (reserved column, an 8-digit identifier below 256) replays its
// frames at their offsets, the 8-digit one as the extended frame it records,
// and the run ends with what it could not read.
TEST_F(Replay, AVersionedTraceReplaysAndEndsWithItsSummary) {
  state.sendOnlySimulation = false;
  const std::string trace = std::string(VORNIX_SCRIPT_FIXTURES) + "/pcan_v21.trc";
  ASSERT_EQ(Start(trace), ScriptStart::Started);
  RunToEnd();
  const std::vector<Received> frames = Frames(true);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].frame.Identifier(), 2u);
  EXPECT_EQ(frames[1].frame.length, 8);
  EXPECT_EQ(frames[2].frame.Identifier(), 2u);
  EXPECT_EQ(frames[2].frame.format, kExtendedFormat);
  EXPECT_EQ(frames[3].frame.Identifier(), 5u);
  for (size_t i : {0, 1, 3}) EXPECT_EQ(frames[i].frame.format, kStandardFormat);
  // A first offset of 0 starts the schedule at the second line (10.250); the
  // last frame is due 49.875 ms after it, the lines between sending nothing.
  EXPECT_GE(frames[3].atUs - frames[1].atUs, 49'000);
  EXPECT_EQ(state.CounterText(), "共24行将执行25行，发送4帧，3行无法解析");
}

// A file none of whose lines gives a frame says so at Start and sends
// nothing at all, not even the simulation-mode frames.
TEST_F(Replay, AFileWithoutAFrameIsRefusedAtStart) {
  const std::string trace = Write("v21.trc",
                                  ";$FILEVERSION=2.1\n"
                                  "      1         0.000 DT 1      0100 Tx -  1  01\n"
                                  "      2     90000.000 DT 1      0100 Tx -  1  01\n");
  ASSERT_EQ(Start(trace), ScriptStart::NoFrame);
  EXPECT_FALSE(replay.WorkerAlive());
  EXPECT_FALSE(state.running.load());
  ASSERT_EQ(events.messages.size(), 1);
  EXPECT_EQ(events.messages[0], "文件中没有可发送的帧（2行无法解析）！");
  EXPECT_EQ(state.CounterText(), "文件中没有可发送的帧（2行无法解析）！");
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(Frames(true).empty());
  // The same lines without the header, as the layouts of a header-less file read them.
  EXPECT_EQ(Start(Write("plain.trc", "      1      1.000 DT     0002 Rx 1  a6\n")), ScriptStart::Started);
  RunToEnd();
  EXPECT_EQ(Frames().size(), 1u);
}

}  // namespace
}  // namespace vornix
