// Several servos on one bus: timing, broadcast, link limits and reply faults.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim/bench_channel.h"
#include "sim/bench_channel_provider.h"
#include "tests/sim/servo_test_support.h"

namespace vornix::sim::test {
namespace {

// Puts a bus on a clock that stands still until the test moves `now`, so frames fall due at exact,
// repeatable times. The clock callback captures `this`, so a copied or moved ManualBus would leave
// its bus reading the old object's `now`.
struct ManualBus {
  explicit ManualBus(BenchConfig config = DefaultBenchConfig(), LinkKind kind = LinkKind::kClassicCan)
      : bus(config, [this] { return now; }) {
    LinkConfig link;
    link.kind = kind;
    link.dataBitrate = kind == LinkKind::kCanFd ? 5000000 : 0;
    bus.Open(link);
  }
  // Returns what is due at the current `now` without moving it. The CAN FD flag of each frame is
  // dropped, so a test that cares about it has to call Receive itself.
  std::vector<CanFrame> Drain() {
    std::vector<CanFrame> out;
    CanFrame f;
    bool fd = false;
    while (bus.Receive(f, fd)) out.push_back(f);
    return out;
  }
  // One long step returns the same due frames as many short ones, as long as the receive queue
  // does not fill up in between.
  std::vector<CanFrame> After(int64_t us) {
    now += us;
    return Drain();
  }
  // Has to stay declared before `bus`: members are initialised in declaration order, and the bus
  // is handed a callback that reads this value.
  int64_t now = 1000;
  SimulatedBus bus;
};

// A CAN FD adapter that reads only CAN FD frames ("USB-CANFD" with CANFD on)
// must still hear a servo it addressed in CAN FD.
TEST(SimulatedBus, ServoAnswersACanFdRequestInCanFdAndAClassicOneClassic) {
  ManualBus bench(DefaultBenchConfig(), LinkKind::kCanFd);
  for (bool fdRequest : {true, false}) {
    ASSERT_TRUE(bench.bus.Send(Command(1, {0xF0}), fdRequest));
    bench.now += 5000;
    CanFrame f;
    // Starts at the wrong value on purpose, so a Receive that left the flag untouched would fail
    // the check below.
    bool fd = !fdRequest;
    int replies = 0;
    while (bench.bus.Receive(f, fd)) {
      EXPECT_EQ(fd, fdRequest) << "segment " << replies;
      ++replies;
    }
    // Without this the test would pass on a servo that never answers, since the loop body would
    // not run.
    EXPECT_GT(replies, 0);
  }
}

TEST(SimulatedBus, RepliesArriveAfterLatencyAndWireTimeWellWithinAMillisecond) {
  ManualBus bench;
  ASSERT_TRUE(bench.bus.Send(Command(1, {0xF0}), false));
  // Query 55 us on the wire, 300 us latency, then 111 us per 8-byte segment.
  EXPECT_TRUE(bench.After(460).empty());
  // The first segment is due 55 + 300 + 111 = 466 us after the send. The step above stopped at 460
  // and this one reaches 470.
  EXPECT_EQ(bench.After(10).size(), 1u);
  // The remaining segments are due at 577, 688 and 799 us, and this step ends at 800.
  EXPECT_EQ(bench.After(330).size(), 3u) << "the identity takes four segments";
  EXPECT_TRUE(bench.After(1000).empty());
}

// Regression: the wire was reserved for an answer from the moment its request
// arrived, so during every servo's latency no longer frame could go out, and
// several servos upgraded at once were no faster than one after the other.
TEST(SimulatedBus, AnAnswerWaitingOutItsLatencyLeavesTheWireToFramesReadyBefore) {
  ManualBus bench;
  const LinkConfig classic;
  const CanFrame query = Command(1, {0xF0});
  // Carries 8 bytes so that it takes as long on the wire as one segment of the answer, which lets
  // `otherUs` serve for both below.
  const CanFrame other = Command(200, {1, 2, 3, 4, 5, 6, 7, 8});  // nobody answers it
  const int64_t queryUs = FrameDurationUs(query, false, classic), otherUs = FrameDurationUs(other, false, classic);
  ASSERT_TRUE(bench.bus.Send(query, false));
  const int64_t answerReadyUs = 1000 + queryUs + 300;
  // Sent shortly before the answer is ready, too long to fit in before it.
  bench.now = answerReadyUs - 10;
  // Guards the setup: a frame that fitted into the 10 us gap would be over before the answer was
  // ready, and the test would show nothing.
  ASSERT_GT(otherUs, 10);
  ASSERT_TRUE(bench.bus.Send(other, false));
  const std::vector<SimulatedBus::ReceivedFrame> history = bench.bus.History();
  // The history holds the two frames sent by the tool and none of the servo's answer.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1].atUs, bench.now + otherUs) << "it goes out at once";
  // The answer's first segment (8 bytes, like `other`) follows it on the wire.
  const int64_t firstSegmentUs = history[1].atUs + otherUs;
  // Checks both sides of the due time: nothing one microsecond early, one segment exactly on it.
  bench.now = firstSegmentUs - 1;
  EXPECT_TRUE(bench.Drain().empty());
  bench.now = firstSegmentUs;
  EXPECT_EQ(bench.Drain().size(), 1u);
  EXPECT_EQ(bench.After(3 * otherUs).size(), 3u) << "the other segments, one after the other";
}

TEST(SimulatedBus, ScanOfEveryIdFindsTheDefaultServosWithTheirTexts) {
  ManualBus bench;
  std::map<int, std::string> found;
  for (int id = 1; id <= 255; ++id) {
    bench.bus.Send(Command(uint32_t(id), {0xF0}), false);
    // A millisecond covers all four segments, the last of which is due after 799 us, so no answer
    // runs into the next id's turn.
    for (const CanFrame& f : bench.After(1000)) {
      ASSERT_EQ(f.data[0], 0xF0);
      // Each segment has two leading bytes before its text, so an 8-byte one adds 6 characters.
      // Appending relies on the segments arriving in order.
      found[f.id[0]].append(f.data.begin() + 2, f.data.begin() + f.length);
    }
  }
  ASSERT_EQ(found.size(), 3u);
  // The four segments bring 24 bytes for a text of 20 characters. Going through c_str() cuts the
  // string at the first zero and so drops the padding.
  EXPECT_EQ(std::string(found[1].c_str()), "V1.0.2 bench servo 1");
  EXPECT_EQ(std::string(found[2].c_str()), "V1.0.2 bench servo 2");
  EXPECT_EQ(std::string(found[3].c_str()), "V1.0.2 bench servo 3");
}

TEST(SimulatedBus, LinkRefusesWhatItCannotCarry) {
  ManualBus classic;
  CanFrame twelve = Command(1, {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  EXPECT_FALSE(classic.bus.Send(Command(1, {0xF0}), true)) << "FD frame on a classic link";
  EXPECT_FALSE(classic.bus.Send(twelve, false));
  // The bench configuration is left at its plain defaults because only the result of Send matters
  // here.
  ManualBus fd({}, LinkKind::kCanFd);
  EXPECT_TRUE(fd.bus.Send(twelve, true));
  EXPECT_FALSE(fd.bus.Send(twelve, false)) << "a classic frame holds 8 bytes";
  fd.bus.Close();
  EXPECT_FALSE(fd.bus.Send(Command(1, {0xF0}), false));
}

TEST(SimulatedBus, BroadcastStreamReachesEveryServoAtItsRate) {
  BenchConfig config = DefaultBenchConfig();
  // With wire time switched off, the count depends on the servos' stream rate alone and not on how
  // their frames share the bus.
  config.bitTiming = false;
  ManualBus bench(config);
  // Id 0 addresses all servos at once, so this single command starts three streams.
  bench.bus.Send(Command(0, {0xEE, 0x02, 0x00}), false);
  std::map<int, int> perServo;
  for (int ms = 0; ms < 1000; ++ms)
    for (const CanFrame& f : bench.After(1000)) ++perServo[f.id[0]];
  ASSERT_EQ(perServo.size(), 3u);
  // The 2 frames of slack allow for where the first and last stream frames fall relative to the
  // one-second window.
  for (auto [id, count] : perServo) EXPECT_NEAR(count, 1000, 2) << id;
}

TEST(SimulatedBus, BitTimeModelBoundsThroughput) {
  // Three servos streaming 8-byte frames at 4 kHz want 1.33 Mbit/s of a 1 Mbit/s bus.
  BenchConfig config = DefaultBenchConfig();
  for (auto& s : config.servos) s.streamRateHz = 4000;
  ManualBus bench(config);
  bench.bus.Send(Command(0, {0xEE, 0x02, 0x00}), false);
  size_t delivered = 0;
  for (int ms = 0; ms < 200; ++ms) delivered += bench.After(1000).size();
  // At 1 Mbit/s a bit lasts 1 us, so a frame of 111 us counts as 111 bits. A full wire delivers
  // about 1800 frames in the 0.2 s, well below the 2400 the servos want to send.
  const double bitsPerSecond = double(delivered) * 111 / 0.2;
  EXPECT_LE(bitsPerSecond, 1.0e6 * 1.01);
  EXPECT_GE(bitsPerSecond, 0.95e6);
}

// Regression: the wire's stretches were let go only on a send, so a stream
// read for a long time without one piled up a stretch for every frame.
TEST(SimulatedBus, AStreamReadWithoutSendsKeepsOnlyTheWiresStretchesNotOver) {
  BenchConfig config = DefaultBenchConfig();
  // A single servo needs about 111 us of wire in each millisecond, so the wire is mostly idle and
  // old stretches have every chance to run out.
  config.servos.resize(1);
  ManualBus bench(config);
  bench.bus.Send(Command(config.servos[0].id, {0xEE, 0x02, 0x00}), false);
  size_t delivered = 0;
  // Ten seconds of bus time pass with reads only; the one send is the stream command above.
  for (int ms = 0; ms < 10000; ++ms) delivered += bench.After(1000).size();
  EXPECT_NEAR(double(delivered), 10000, 3) << "the stream keeps its rate";
  EXPECT_LE(bench.bus.WireStretchesHeld(), 2u);
}

TEST(SimulatedBus, ReplyFaultsDoWhatTheySay) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    void (*set)(ServoFaults&);
    size_t expected;
  } cases[] = {
      {"none", [](ServoFaults&) {}, 4},
      {"drop all", [](ServoFaults& f) { f.dropShare = 1; }, 0},
      {"duplicate all", [](ServoFaults& f) { f.duplicateShare = 1; }, 8},
      {"silent", [](ServoFaults& f) { f.silent = true; }, 0},
  };
  for (const auto& c : cases) {
    BenchConfig config = DefaultBenchConfig();
    c.set(config.servos[0].faults);
    ManualBus bench(config);
    bench.bus.Send(Command(1, {0xF0}), false);
    // Even the doubled answer fits: 55 + 300 + 8 * 111 is about 1250 us, so 5000 us leaves no
    // frame still under way.
    EXPECT_EQ(bench.After(5000).size(), c.expected) << c.name;
  }
}

TEST(SimulatedBus, DelayedAndPartlyDroppedReplies) {
  BenchConfig config = DefaultBenchConfig();
  config.servos[0].faults.delayShare = 1;
  config.servos[0].faults.delayUs = 20000;
  config.servos[1].faults.dropShare = 0.5;
  ManualBus bench(config);
  bench.bus.Send(Command(1, {0xF0}), false);
  // The clock stands at 19000 us after the send, short of the 20000 us delay alone.
  EXPECT_TRUE(bench.After(19000).empty());
  // Now at 21000 us. The delay plus the usual 799 us up to the last segment ends at about 20800.
  EXPECT_EQ(bench.After(2000).size(), 4u);
  size_t answered = 0;
  for (int n = 0; n < 250; ++n) {
    bench.bus.Send(Command(2, {0x4F, 0x00, 0x00}), false);
    answered += bench.After(1000).size();
  }
  // The angle query brings one frame, so about 125 of 250 are expected. The bounds lie 35 to
  // either side, more than four standard deviations, so chance hardly ever fails this.
  EXPECT_GT(answered, 90u);
  EXPECT_LT(answered, 160u);
}

TEST(SimulatedBus, ServosKeepTheirStateAcrossCloseAndOpen) {
  ManualBus bench;
  // An id change takes two steps: this request returns a code, and the servo moves only when the
  // code comes back to it.
  bench.bus.Send(Command(2, {0xE9, 0x09}), false);
  const auto code = bench.After(1000);
  ASSERT_EQ(code.size(), 1u);
  CanFrame confirm = Command(2, {0xE9, 0x09});
  // Two command bytes plus the four code bytes, which go back at the same positions, 2 to 5, where
  // the reply carried them.
  confirm.length = 6;
  std::copy(code[0].data.begin() + 2, code[0].data.begin() + 6, confirm.data.begin() + 2);
  bench.bus.Send(confirm, false);
  const auto moved = bench.After(1000);
  ASSERT_EQ(moved.size(), 1u);
  // The confirmation is already answered under the new id.
  EXPECT_EQ(moved[0].id[0], 9);
  bench.bus.Close();
  bench.bus.Open(LinkConfig{});
  std::vector<int> ids;
  bench.bus.Inspect([&](const auto& servos) {
    for (const auto& s : servos) ids.push_back(s->Id());
  });
  // The second servo still has id 9 and its place in the list, so reopening the link neither
  // rebuilds nor reorders the servos.
  EXPECT_EQ(ids, (std::vector<int>{1, 9, 3}));
}

TEST(SimulatedBus, FullReceiveQueueLosesNewFrames) {
  BenchConfig config = DefaultBenchConfig();
  config.maxQueuedFrames = 10;
  config.bitTiming = false;
  ManualBus bench(config);
  // The clock does not move and nothing is read between these sends, so all five answers compete
  // for the 10 places.
  for (int n = 0; n < 5; ++n) bench.bus.Send(Command(1, {0xF0}), false);  // 20 segments
  EXPECT_EQ(bench.After(1000).size(), 10u);
  EXPECT_EQ(bench.bus.FramesLost(), 10u);
}

TEST(BenchChannelProvider, MakesBenchChannelsByName) {
  BenchChannelProvider provider;
  EXPECT_EQ(provider.Create("socketcan", "can0"), nullptr);
  EXPECT_EQ(provider.Create("bench", "/nonexistent/bench.ini"), nullptr);
  EXPECT_NE(provider.LastError().find("/nonexistent/bench.ini"), std::string::npos);
  auto channel = provider.Create("bench", "");
  ASSERT_NE(channel, nullptr);
  // A successful Create has to clear the error left by the failed one above.
  EXPECT_TRUE(provider.LastError().empty());

  // Through the channel interface, on the real clock, as a receive thread polls it.
  CanChannelConfig config;
  ASSERT_TRUE(channel->Open(config));
  EXPECT_FALSE(channel->Send(Command(2, {0xF0}), true)) << "opened without CAN FD";
  ASSERT_TRUE(channel->Send(Command(2, {0xF0}), false));
  std::string text;
  // Only a bound against hanging; the loop ends as soon as the text is complete.
  const int64_t deadline = SimulatedBus::SteadyMicroseconds() + 30'000'000;
  CanFrame f;
  bool fd = true;
  // 24 is four segments of 6 text bytes each, padding included.
  while (SimulatedBus::SteadyMicroseconds() < deadline && (text.size() < 24))
    if (channel->Receive(f, fd)) {
      EXPECT_FALSE(fd);
      text.append(f.data.begin() + 2, f.data.begin() + 8);
    }
  EXPECT_EQ(std::string(text.c_str()), "V1.0.2 bench servo 2");
  channel->Close();
  EXPECT_FALSE(channel->Send(Command(2, {0xF0}), false));
}

TEST(BenchChannel, SendAndReceiveFromDifferentThreads) {
  BenchChannel channel(DefaultBenchConfig());
  CanChannelConfig config;
  config.fd = true;
  config.dataBitrate = 5000000;
  ASSERT_TRUE(channel.Open(config));
  // Sets all three servos streaming, so the poller receives stream frames as well as the 200
  // answers.
  channel.Send(Command(0, {0xEE, 0x02, 0x00}), false);
  std::atomic<bool> done{false};
  std::atomic<int> received{0};
  std::thread poller([&] {
    CanFrame f;
    bool fd = false;
    // Polls without sleeping, so that Receive overlaps with the sends as often as possible.
    while (!done.load())
      if (channel.Receive(f, fd)) ++received;
  });
  for (int n = 0; n < 200; ++n) {
    channel.Send(Command(uint32_t(1 + n % 3), {0x4F, 0x00, 0x00}), false);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // The last replies may still be due.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (received.load() <= 200 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Has to come before the join, since the poller leaves its loop only on this flag. The join in
  // turn has to come before the locals the poller captured by reference go away.
  done = true;
  poller.join();
  EXPECT_GT(received.load(), 200);
}

TEST(SimulatedBus, HistoryKeepsEveryFrameFromTheToolWithItsArrivalTime) {
  BenchConfig config = DefaultBenchConfig();
  config.bitTiming = true;
  ManualBus bench(config);
  bench.bus.Send(CanFrame::Make(1, kStandardFormat, {0xEB}), false);
  bench.now += 500;
  bench.bus.Send(CanFrame::Make(0x105, kStandardFormat, {0xA6, 0x00}), false);
  const std::vector<SimulatedBus::ReceivedFrame> history = bench.bus.History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].frame.data[0], 0xEB);
  // The time recorded is the end of the transmission: the send at 1000 plus the frame's duration
  // on a default link.
  EXPECT_EQ(history[0].atUs, 1000 + FrameDurationUs(history[0].frame, false, LinkConfig{}))
      << "arrived once it crossed the wire";
  EXPECT_EQ(history[1].frame.Identifier(), 0x105u);
  EXPECT_GT(history[1].atUs, history[0].atUs);
  bench.bus.ClearHistory();
  EXPECT_TRUE(bench.bus.History().empty());
}

}  // namespace
}  // namespace vornix::sim::test
