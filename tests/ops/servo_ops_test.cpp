// The servo operations without a window, on the simulated bench over the
// tool's own transport: what they send, what they report, what they return.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "ops/duplicate_ids.h"
#include "ops/factory.h"
#include "ops/id_change.h"
#include "ops/servo_commands.h"
#include "session/factory_sequence.h"
#include "session/id_change_sequence.h"
#include "session/scan_sequence.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "tests/support/bench_connection.h"
#include "tests/support/frame_records.h"
#include "tests/support/recorded_events.h"

namespace vornix {
namespace {

struct Ops : testing::Test {
  void Open(const std::string& benchFile = {}) { bench = std::make_unique<BenchConnection>(benchFile); }
  OpContext Context() { return {bench->bus, bench->clock, &cancel}; }
  ScanResult Scan() { return ScanServos(Session(), events, &cancel); }
  const IdentityTextTable& Texts() { return Session().Roster().Texts(); }
  ServoSession& Session() {
    if (!session) session = std::make_unique<ServoSession>(bench->bus, bench->clock);
    return *session;
  }

  std::unique_ptr<BenchConnection> bench;
  std::unique_ptr<ServoSession> session;
  CancelToken cancel;
  RecordedEvents events;
};

TEST_F(Ops, ScanListsTheBenchServosWithTheirIdentities) {
  Open();
  const ScanResult result = Scan();
  EXPECT_EQ(result.servos, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Session().Roster().Servos(), result.servos);
  for (int id = 1; id <= 3; ++id)
    EXPECT_EQ(Texts().Text(id), "V1.0.2 bench servo " + std::to_string(id)) << "identity bytes kept as bytes";
  const QStringList sent = bench->SentLines();
  ASSERT_EQ(sent.size(), 256);
  EXPECT_EQ(sent.first(), "00 01:f0 ");
  EXPECT_EQ(sent[254], "00 ff:f0 ");
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
  EXPECT_TRUE(events.messages.isEmpty());
  EXPECT_FALSE(result.sendTimeoutUs);
}

TEST_F(Ops, EmptyBusQueriesEveryIdAndFindsNobody) {
  Open("[servo 9]\nsilent = yes\n");
  const ScanResult result = Scan();
  EXPECT_FALSE(result.Found());
  const QStringList sent = bench->SentLines();
  ASSERT_EQ(sent.size(), 256);
  for (int id = 1; id <= 255; ++id) EXPECT_EQ(sent[id - 1], QString::asprintf("00 %02x:f0 ", id));
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
}

// Two servos seated under one ID answer one query twice: their joined text
// would belong to neither.
TEST_F(Ops, ScanMarksAnIdTwoServosAnswerUnder) {
  Open("[servo 5]\nidentity = left knee VX-1\n[servo 5]\nidentity = right hip VX-2\n[servo 6]\n");
  const ScanResult result = Scan();
  EXPECT_EQ(result.servos, (std::vector<int>{5, 6}));
  EXPECT_EQ(result.duplicates, std::vector<int>{5});
  EXPECT_EQ(Texts().Text(5), "") << "no garbled identity is kept";
  EXPECT_EQ(Texts().Text(6), "V1.0.2 bench servo 6");
}

TEST(DuplicateIdWatch, TellsTwoAnswersFromOne) {
  // Segment bytes (byte 1) as they arrive from servo 5; 0x80 marks the last.
  const struct {
    const char* name;
    std::vector<uint8_t> segments;
    bool duplicate;
  } cases[] = {
      {"one servo", {0x00, 0x01, 0x82}, false},
      {"one servo, one segment", {0x80}, false},
      {"interleaved", {0x00, 0x00, 0x01, 0x01, 0x82, 0x82}, true},
      {"one after the other", {0x00, 0x81, 0x00, 0x81}, true},
      {"a second identity of one segment", {0x80, 0x80}, true},
  };
  for (const auto& c : cases) {
    DuplicateIdWatch watch;
    watch.See(Record(0x106, {0xF0, 0x80, 'x'}));  // another servo, once
    for (uint8_t segment : c.segments) watch.See(Record(0x105, {0xF0, segment, 'a', 'b'}));
    EXPECT_EQ(watch.Duplicates(), c.duplicate ? std::vector<int>{5} : std::vector<int>{}) << c.name;
  }
}

TEST_F(Ops, CancelledScanStopsItsQueriesButStillEndsTheScan) {
  Open();
  bench->bench.ClearHistory();
  // Cancelled once the first query is on the bus, after the scan's settling time.
  std::thread canceller([this] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bench->bench.History().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancel.Cancel();
  });
  const ScanResult result = Scan();
  canceller.join();
  EXPECT_TRUE(result.cancelled);
  const QStringList sent = bench->SentLines();
  EXPECT_LT(sent.size(), 256);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
}

TEST_F(Ops, IdChangeMovesTheServoAndTheNextScanListsIt) {
  Open("[servo 1]\n[servo 2]\nidentity = ABCDEFGHIJKL\n[servo 3]\n");
  const IdChangeResult result = ChangeServoId(Session(), 2, 9, events, &cancel);
  EXPECT_TRUE(result.confirmed);
  EXPECT_EQ(result.servoId, 9);
  // Data bytes 4..7 of the last frame received: the identity's final segment, "GHIJKL".
  EXPECT_EQ(result.versionText, "49.4a.4b.4c");
  EXPECT_EQ(events.statuses, QStringList{"ID已修改！"});
  EXPECT_EQ(Scan().servos, (std::vector<int>{1, 3, 9}));
}

TEST_F(Ops, IdChangeWithoutAnAnswerStillConfirmsWithZerosAndFails) {
  Open();
  const IdChangeResult result = ChangeServoId(Session(), 5, 6, events, &cancel);
  EXPECT_FALSE(result.confirmed);
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(result.servoId, 5);
  EXPECT_EQ(bench->SentLines(), (QStringList{"00 05:e9 06 ", "00 05:e9 06 00 00 00 00 "}));
  EXPECT_TRUE(events.statuses.isEmpty());
}

// A servo that hands out its code and answers identity queries, but whose
// answer to the confirmation is lost (or that answers it from its old ID):
// the frames arrive in the ring as the receive thread would store them.
class ConfirmationLost : public FrameAdapter {
 public:
  ConfirmationLost(FrameBus& bus, int answerConfirmFrom) : bus_(bus), confirmFrom_(answerConfirmFrom) {}
  bool AdapterTransmit(const CanFrame& frame) override {
    const int to = frame.id[0];
    if (frame.data[0] == opcode::kSetId && frame.length == 2)
      bus_.Receive().Store(CanFrame::Make(to, kStandardFormat, {opcode::kSetId, frame.data[1], 1, 2, 3, 4}));
    if (frame.data[0] == opcode::kSetId && frame.length == 6 && confirmFrom_ != 0)
      bus_.Receive().Store(CanFrame::Make(confirmFrom_, kStandardFormat, {opcode::kSetId, uint8_t(confirmFrom_)}));
    if (frame.data[0] == opcode::kDeviceInfo)
      bus_.Receive().Store(CanFrame::Make(to, kStandardFormat, {opcode::kDeviceInfo, 0x80, 0, 0, 1, 2, 3, 4}));
    sent.push_back(frame);
    return true;
  }
  std::vector<CanFrame> sent;

 private:
  FrameBus& bus_;
  int confirmFrom_;
};

// Regression: with the confirmation dropped, "ID已修改！" was shown: the first
// answer's seen flag was still set, and the identity query then went to the
// old ID, whose answer counted as the confirmation.
TEST(IdChange, SucceedsOnlyOnAConfirmationFromTheNewIdAfterItsRequest) {
  // Servo 1 to ID 9, the confirmation answered from `confirmFrom` (0: not at all).
  auto change = [](int confirmFrom, std::vector<CanFrame>& sent, QStringList& statuses) {
    FrameBus bus;
    auto servo = std::make_shared<ConfirmationLost>(bus, confirmFrom);
    bus.SetAdapter(servo);
    const OpClock clock;
    RecordedEvents events;
    ServoSession session(bus, clock);
    const IdChangeResult result = ChangeServoId(session, 1, 9, events, nullptr);
    sent = servo->sent;
    statuses = events.statuses;
    return result;
  };
  std::vector<CanFrame> sent;
  QStringList statuses;
  for (int confirmFrom : {0, 1}) {  // no answer; an answer from the old ID
    SCOPED_TRACE(confirmFrom);
    const IdChangeResult result = change(confirmFrom, sent, statuses);
    EXPECT_FALSE(result.confirmed);
    EXPECT_EQ(result.servoId, 1);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(sent.size(), 2u) << "request and confirmation; no identity query to the old ID";
  }
  const IdChangeResult result = change(9, sent, statuses);
  EXPECT_TRUE(result.confirmed);
  EXPECT_EQ(result.servoId, 9);
  EXPECT_EQ(statuses, QStringList{"ID已修改！"});
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].Identifier(), 9u) << "the identity query goes to the new ID";
}

// The new ID's low byte reaches every servo's ID field: 0 is broadcast and 255
// is no servo, so nothing outside 1..254 may be sent (-256 and 256 are 0 in
// the low byte, -1 is 255).
TEST_F(Ops, IdChangeRefusesIdsThatAreNotOneTo254) {
  Open();
  for (int newId : {0, 255, 256, -1, -256, 1000}) {
    events.messages.clear();
    EXPECT_TRUE(ChangeServoId(Session(), 1, newId, events, &cancel).refused) << newId;
    EXPECT_EQ(events.messages, QStringList{"数据不合理！！"}) << newId;
    EXPECT_TRUE(bench->SentLines().isEmpty()) << newId;
  }
  EXPECT_FALSE(ChangeServoId(Session(), 1, 254, events, &cancel).refused);
}

TEST_F(Ops, SaveFactorySendsTheCodeTheServoHandedOut) {
  Open("[servo 4]\nfactory_code = c3 81 7e 24\n");
  FactoryCode code{};
  const FactoryResult result = RunFactoryExchange(Session(), FactoryOperation::Save, 4, code, events, &cancel);
  EXPECT_TRUE(result.success);
  EXPECT_EQ(code, (FactoryCode{0xc3, 0x81, 0x7e, 0x24}));
  EXPECT_EQ(bench->SentLines(), (QStringList{"00 04:83 01 ", "00 04:ea ", "00 04:ea c3 81 7e 24 01 "}));
  EXPECT_EQ(events.statuses, QStringList{"已保存出厂！"});
}

TEST_F(Ops, RestoreReturnsTheServoToItsFactoryId) {
  Open("[servo 7]\nfactory_id = 1\n");
  FactoryCode code{};
  const FactoryResult result = RunFactoryExchange(Session(), FactoryOperation::Restore, 7, code, events, &cancel);
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.servoId, 1) << "the servo answers under its factory ID";
  EXPECT_EQ(Scan().servos, std::vector<int>{1});
}

TEST_F(Ops, FactoryExchangeWithoutAnswersFailsAndSendsTheOldCode) {
  Open();
  FactoryCode code{0x11, 0x22, 0x33, 0x44};  // from an earlier servo
  const FactoryResult result = RunFactoryExchange(Session(), FactoryOperation::Restore, 5, code, events, &cancel);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.servoId, 5);
  EXPECT_EQ(events.statuses, QStringList{"恢复出厂失败！"});
  EXPECT_EQ(bench->SentLines(), (QStringList{"00 05:83 01 ", "00 05:ea ", "00 05:ea 11 22 33 44 "}));
}

// A servo that hands out its factory code but never confirms the restore.
class CodeOnlyServo : public CanChannel {
 public:
  bool Open(const CanChannelConfig&) override { return true; }
  void Close() override {}
  bool Send(const CanFrame& frame, bool) override {
    std::lock_guard lock(guard_);
    if (frame.length == 1 && frame.data[0] == 0xEA)
      replies_.push_back(CanFrame::Make(frame.id[0], kStandardFormat, {0xEA, 0x00, 0x11, 0x22, 0x33, 0x44}));
    return true;
  }
  bool Receive(CanFrame& frame, bool& fd) override {
    std::lock_guard lock(guard_);
    if (replies_.empty()) return false;
    frame = replies_.front();
    replies_.erase(replies_.begin());
    fd = false;
    return true;
  }

 private:
  std::mutex guard_;
  std::vector<CanFrame> replies_;
};

struct CodeOnlyProvider : CanChannelProvider {
  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<CodeOnlyServo>();
  }
};

TEST(FactoryExchange, AHandedOutCodeCountsAsSuccess) {
  FrameBus bus;
  CodeOnlyProvider provider;
  AdapterRoutes routes;
  routes["PCAN"].channel = "code-only";
  Connection connection(bus, OpenAdapterLibraries(routes, provider));
  ASSERT_EQ(connection.Connect("PCAN", ConnectRequest{}).code, kConnectOk);
  bus.Log().TakeAll();
  const OpClock clock;
  RecordedEvents events;
  FactoryCode code{};
  ServoSession session(bus, clock);
  const FactoryResult result = RunFactoryExchange(session, FactoryOperation::Restore, 6, code, events, nullptr);
  connection.Release("PCAN");
  EXPECT_TRUE(result.success);
  EXPECT_EQ(events.statuses, QStringList{"已恢复出厂！"});
  EXPECT_EQ(TakeSentLines(bus).value(2), "00 06:ea 11 22 33 44 ");
}

// Asks the servo for its angle and returns the 12-bit position it reports.
std::optional<int> QueryPosition(BenchConnection& bench, int servo) {
  bench.bus.Receive().DiscardUnread();
  bench.bus.SendFrame(AngleQuery(servo));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    bench.bus.Receive().WaitForUnread(std::chrono::milliseconds(100));
    FrameRecord frame;
    while (bench.bus.Receive().TakeOldest(frame))
      if (auto angle = AngleReply(frame)) return (*angle % 4096 + 4096) % 4096;
  }
  return std::nullopt;
}

TEST_F(Ops, MotionCommandsTurnTheServoTheCommandedWay) {
  Open();
  // Turns servo 1 until it has moved 100 counts, reading its angle on the
  // way; each reading's step (less than half a turn) counts up or down.
  const auto turnedBy = [&](MotionDirection direction) {
    std::optional<int> last = QueryPosition(*bench, 1);
    EXPECT_TRUE(last);
    SendMotion(Context(), 1, direction);
    int total = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (last && std::abs(total) < 100 && std::chrono::steady_clock::now() < deadline) {
      const std::optional<int> at = QueryPosition(*bench, 1);
      EXPECT_TRUE(at);
      if (!at) break;
      const int step = ((*at - *last) % 4096 + 4096) % 4096;
      total += step < 2048 ? step : step - 4096;
      last = at;
    }
    SendMotion(Context(), 1, MotionDirection::Stopped);
    return total;
  };
  EXPECT_GE(turnedBy(MotionDirection::Forward), 100) << "forward counts up";
  EXPECT_LE(turnedBy(MotionDirection::Reverse), -100) << "reverse counts down";
  const QStringList sent = bench->SentLines();
  EXPECT_TRUE(sent.contains("00 01:a6 f4 01 "));
  EXPECT_TRUE(sent.contains("00 01:a6 0c fe "));
  const qsizetype stop = sent.indexOf("00 01:a6 00 ");
  ASSERT_GE(stop, 0);
  EXPECT_EQ(sent[stop + 1], "00 01:a6 00 00 ") << "stop sends its two frames back to back";
}

TEST_F(Ops, RestartAndAnglePrintAreOneFrameEach) {
  Open();
  SendRestart(Context(), 3);
  SendAnglePrint(Context(), 2, true);
  SendAnglePrint(Context(), 0, false);
  EXPECT_EQ(bench->SentLines(), (QStringList{"00 03:eb ", "00 02:ee 02 00 ", "00 00:ee 00 00 "}));
}

}  // namespace
}  // namespace vornix
