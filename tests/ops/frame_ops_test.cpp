// Register reads and writes, action frames and manual frames on the simulated
// bench over the tool's own transport: what the bench received (its frame
// history), what it holds and what the operations return and report.
#include <gtest/gtest.h>

#include <functional>

#include "ops/action_frame.h"
#include "ops/manual_frame.h"
#include "ops/op_texts.h"
#include "ops/register_access.h"
#include "session/register_read_sequence.h"
#include "tests/support/bench_connection.h"
#include "tests/support/recorded_events.h"
#include "transport/rs485_link.h"

namespace vornix {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes DataOf(const CanFrame& frame) { return Bytes(frame.data.begin(), frame.data.begin() + frame.length); }

struct FrameOps : testing::Test {
  void Open(const std::string& benchFile = {}, bool canFd = false, std::string kind = "PCAN") {
    bench.reset();
    bench = std::make_unique<BenchConnection>(benchFile, canFd, std::move(kind));
  }
  OpContext Context() { return {bench->bus, bench->clock, nullptr}; }
  // The register read as the command line runs it: the session's sequence to its end.
  RegisterReadResult Read(const RegisterAddress& address) {
    ServoSession session(bench->bus, bench->clock);
    return ReadRegister(session, address, events, nullptr);
  }
  std::vector<sim::SimulatedBus::ReceivedFrame> History() { return bench->bench.History(); }

  std::unique_ptr<BenchConnection> bench;
  RecordedEvents events;
};

constexpr char kServo5[] = "[servo 5]\nregister 1 0 = 12 34\n";

TEST_F(FrameOps, RegisterReadShowsTheAnswerOnEveryCanKind) {
  for (const char* kind : {"PCAN", "CAN-II", "GCAN-II-C", "USB-CANFD", "蓝马"}) {
    SCOPED_TRACE(kind);
    Open(kServo5, false, kind);
    const RegisterReadResult result = Read({5, 1, 0});
    EXPECT_EQ(result.identifier, 0x00010105);
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(RegisterValueText(result.bytes), "12 34 ");
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].frame.Identifier(), 0x00010105u);
    EXPECT_EQ(history[0].frame.format, kExtendedFormat);
    EXPECT_EQ(history[0].frame.length, 0) << "a read carries no data";
  }
  EXPECT_TRUE(events.statuses.isEmpty());
}

TEST_F(FrameOps, RegisterReadWithoutAnAnswerEndsAfterItsWait) {
  Open("[servo 5]\nsilent = yes\n");
  const int64_t t0 = bench->clock.NowUs();
  const RegisterReadResult result = Read({5, 9, 0});
  const int64_t waited = bench->clock.NowUs() - t0;
  EXPECT_FALSE(result.answered);
  EXPECT_TRUE(result.bytes.empty());
  EXPECT_GE(waited, 100'000);
  EXPECT_LT(waited, 30'000'000) << "it ends";
}

TEST_F(FrameOps, WrittenRegisterReadsBack) {
  Open(kServo5);
  EXPECT_EQ(SendRegisterFrame(Context(), {5, 7, 2}, true, "01\t02 0304", events), 0x02070185);
  const auto history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].frame.Identifier(), 0x02070185u);
  EXPECT_EQ(DataOf(history[0].frame), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(bench->bench.Register(5, 7, 2), (Bytes{1, 2, 3, 4}));
  const RegisterReadResult result = Read({5, 7, 2});
  EXPECT_EQ(RegisterValueText(result.bytes), "01 02 03 04 ");
}

TEST_F(FrameOps, LongWriteGoesWholeOverCanFdAndNotAtAllOverClassicCan) {
  std::string seventyPairs;
  for (int i = 0; i < 70; ++i) seventyPairs += QString::asprintf("%02x ", i).toStdString();
  Open(kServo5, true);
  EXPECT_GE(SendRegisterFrame(Context(), {5, 8, 0}, true, seventyPairs, events), 0);
  const std::optional<Bytes> stored = bench->bench.Register(5, 8, 0);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 64u);
  EXPECT_EQ(stored->back(), 63);
  EXPECT_EQ(Read({5, 8, 0}).bytes, *stored);
  EXPECT_TRUE(events.statuses.isEmpty());

  // Regression: a classic link cut the frame to its first 8 bytes, so the
  // register was written with wrong data.
  for (const char* kind : {"PCAN", "CAN-II", "GCAN-II-C", "USB-CANFD"}) {
    SCOPED_TRACE(kind);
    Open(kServo5, false, kind);
    events.statuses.clear();
    EXPECT_EQ(SendRegisterFrame(Context(), {5, 8, 0}, true, "01 02 03 04 05 06 07 08 09", events), -1);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(events.statuses, QStringList{"当前接口每帧最多8字节，9字节的帧未发送！"});
    EXPECT_EQ(SendRegisterFrame(Context(), {5, 8, 0}, true, "01 02 03 04 05 06 07 08", events), 0x00080185);
    EXPECT_EQ(bench->bench.Register(5, 8, 0), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  }
}

TEST_F(FrameOps, RegisterFramesRefuseWhatTheyCannotAddress) {
  Open("[servo 72]\nregister 1 0 = 48\n[servo 200]\n");
  // Regression: servo 200 was addressed as 72 (its low 7 bits), so another servo was written.
  EXPECT_EQ(SendRegisterFrame(Context(), {200, 1, 0}, true, "01", events), -1);
  EXPECT_EQ(Read({200, 1, 0}).identifier, -1);
  ActionTargetsRequest action;
  EXPECT_FALSE(ExecuteAction(Context(), 200, action, events));
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(bench->bench.Register(72, 1, 0), Bytes{0x48});
  ASSERT_EQ(events.statuses.size(), 3);
  EXPECT_EQ(events.statuses[0], "伺服ID 200 超出寄存器帧的地址范围（0~127），未发送！");
  // A write whose value yields no byte sends nothing and says nothing.
  events.statuses.clear();
  EXPECT_EQ(SendRegisterFrame(Context(), {72, 1, 0}, true, "zz", events), -1);
  EXPECT_EQ(SendRegisterFrame(Context(), {72, 1, 0}, true, "  ", events), -1);
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(events.statuses.isEmpty());
  // A read carries no data whatever the value text holds.
  EXPECT_EQ(SendRegisterFrame(Context(), {72, 1, 0}, false, "01 02", events), 0x00010148);
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(History()[0].frame.length, 0);
}

TEST_F(FrameOps, ActionFrameIsStoredAsRegister20) {
  Open("[servo 3]\n", true);
  ActionTargetsRequest request;
  request.mode = MotionModeDigit("5-位置速度力控模式");
  request.targets = {100, 0, 0, 0, 0, 0};
  EXPECT_TRUE(ExecuteAction(Context(), 3, request, events));
  const auto history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].frame.Identifier(), 0x00140183u);
  EXPECT_EQ(history[0].frame.format, kExtendedFormat);
  // The CAN FD length code rounds 42 bytes up to 48 on the wire, padded with zeros.
  const Bytes sent = DataOf(history[0].frame);
  ASSERT_EQ(sent.size(), 48u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 14),
            (Bytes{0xA1, 0x64, 0x00, 0x88, 0x13, 0xD0, 0x07, 0xA2, 0x00, 0x00, 0x88, 0x13, 0xD0, 0x07}));
  EXPECT_EQ(sent[35], 0xA6) << "joint 6";
  EXPECT_EQ(Bytes(sent.begin() + 42, sent.end()), Bytes(6, 0));
  EXPECT_EQ(bench->bench.Register(3, 20, 0), sent);
  const QString line = bench->SentLines().back();  // "00 14 01 83:a1 64 00 ..."
  EXPECT_TRUE(line.startsWith("00 14 01 83:a1 64 00 88 13 d0 07 a2 ")) << line.toStdString();
  EXPECT_EQ(line.count(' '), 3 + 42) << "the tool sent 42 bytes";
  // Modes 6 to 9 send the frame with no entries.
  request.mode = 7;
  EXPECT_TRUE(ExecuteAction(Context(), 3, request, events));
  EXPECT_EQ(bench->bench.Register(3, 20, 0), Bytes{});

  // A classic link carries none of the 18, 30 or 42 bytes whole.
  Open("[servo 3]\n", false, "CAN-II");
  request.mode = 0;
  EXPECT_FALSE(ExecuteAction(Context(), 3, request, events));
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(events.statuses.back(), "当前接口每帧最多8字节，18字节的帧未发送！");
}

TEST_F(FrameOps, ManualRowSendsAStandardFrameThatTheLinkCarriesWhole) {
  Open();
  EXPECT_EQ(SendManualRow(Context(), "7 FF", "01 02 03", events), ManualRowSend::kSent);
  EXPECT_EQ(SendManualRow(Context(), "7FF", "", events), ManualRowSend::kNothing);
  EXPECT_EQ(SendManualRow(Context(), "7FF", "11223344556677889900AABB", events), ManualRowSend::kNothing)
      << "11 bytes on classic CAN";
  EXPECT_EQ(events.statuses, QStringList{"当前接口每帧最多8字节，11字节的帧未发送！"});
  EXPECT_EQ(bench->SentLines(), QStringList{"07 ff:01 02 03 "});
  Open({}, true);
  EXPECT_EQ(SendManualRow(Context(), "7FF", "11223344556677889900AABB", events), ManualRowSend::kSent);
  const auto history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].frame.format, kStandardFormat);
  // 11 bytes go as 12 on the wire, the last a zero of the CAN FD length code.
  EXPECT_EQ(DataOf(history[0].frame), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x00, 0xAA, 0}));
}

// Every sender of user-shaped frames on every CAN kind: a frame goes out whole
// (the bench receives all its bytes and the log shows them) or not at all
// (nothing reaches the bench or the log, and the status says why).
TEST_F(FrameOps, EverySenderSendsWholeOrNothingOnEveryKind) {
  struct Kind {
    const char* name;
    bool canFd;
    int carries;
  } kinds[] = {{"PCAN", false, 8},      {"PCAN", true, 64},      {"CAN-II", false, 8},
               {"GCAN-II-C", false, 8}, {"USB-CANFD", false, 8}, {"USB-CANFD", true, 64}};
  struct Sender {
    const char* what;
    int length;
    std::function<bool(FrameOps&)> send;
  } senders[] = {
      {"manual row, 8 bytes", 8,
       [](FrameOps& t) {
         return SendManualRow(t.Context(), "105", "0102030405060708", t.events) == ManualRowSend::kSent;
       }},
      {"manual row, 11 bytes", 11,
       [](FrameOps& t) {
         return SendManualRow(t.Context(), "105", "0102030405060708090a0b", t.events) == ManualRowSend::kSent;
       }},
      {"register write, 8 bytes", 8,
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, 8, 0}, true, "01 02 03 04 05 06 07 08", t.events) >= 0;
       }},
      {"register write, 9 bytes", 9,
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, 8, 0}, true, "01 02 03 04 05 06 07 08 09", t.events) >= 0;
       }},
      {"action, mode 0", 18, [](FrameOps& t) { return ExecuteAction(t.Context(), 5, {}, t.events); }},
  };
  for (const Kind& kind : kinds) {
    for (const Sender& sender : senders) {
      SCOPED_TRACE(std::string(kind.name) + (kind.canFd ? " FD, " : ", ") + sender.what);
      Open(kServo5, kind.canFd, kind.name);
      events.statuses.clear();
      const bool whole = sender.length <= kind.carries;
      EXPECT_EQ(sender.send(*this), whole);
      const auto history = History();
      const QStringList logged = bench->SentLines();
      if (!whole) {
        EXPECT_TRUE(history.empty());
        EXPECT_TRUE(logged.isEmpty());
        EXPECT_EQ(events.statuses,
                  QStringList{QString("当前接口每帧最多8字节，%1字节的帧未发送！").arg(sender.length)});
        continue;
      }
      ASSERT_EQ(history.size(), 1u);
      EXPECT_GE(history[0].frame.length, sender.length) << "the CAN FD length code may pad it";
      if (sender.length <= 11)
        for (int i = 0; i < sender.length; ++i) EXPECT_EQ(history[0].frame.data[i], i + 1) << i;
      ASSERT_EQ(logged.size(), 1);
      EXPECT_EQ(logged[0].section(':', 1).count(' '), sender.length) << logged[0].toStdString();
      EXPECT_TRUE(events.statuses.isEmpty());
    }
  }
}

// On "485" only two identifier bytes travel: a register or action frame is
// not sent, and the status says why (the link need not be open to know).
TEST(FrameOnSerialLink, ExtendedFramesAreRefusedWithTheReason) {
  FrameBus bus;
  std::atomic<uint32_t> connected{0};
  LinkOptions options;
  bus.SetAdapter(std::make_shared<Rs485Link>(connected, options));
  const OpClock clock;
  const OpContext context{bus, clock, nullptr};
  RecordedEvents events;
  EXPECT_EQ(SendRegisterFrame(context, {5, 1, 0}, false, {}, events), -1);
  EXPECT_EQ(SendRegisterFrame(context, {5, 1, 0}, true, "01", events), -1);
  EXPECT_FALSE(ExecuteAction(context, 5, {}, events));
  EXPECT_EQ(events.statuses, QStringList(3, "RS-485 链路不能发送扩展帧，未发送！"));
  EXPECT_EQ(bus.NotCarried(), 3u);
  EXPECT_EQ(bus.SendFailures(), 0u);
}

// Regression: numbers beyond their field were sent as their low bits: register
// 300 as 44, sub 40 as 8, a target of 70000 as 4464, force 65537 as 1, and a
// manual identifier 12345 as 0x345. Each is refused, nothing is sent, and the
// message names the range; the edges of each range still go out.
TEST_F(FrameOps, NumbersBeyondTheirFieldAreRefusedWithTheirRange) {
  Open(kServo5, true);
  auto action = [](int target, int speed, int force, int mode) {
    ActionTargetsRequest request;
    request.mode = mode;
    request.targets = {target, 0, 0, 0, 0, 0};
    request.globalSpeed = speed;
    request.globalForce = force;
    return request;
  };
  const struct {
    const char* what;
    std::function<bool(FrameOps&)> send;
    const char* refusal;  // nullptr: sent
  } cases[] = {
      {"register 300",
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, 300, 0}, true, "ab", t.events) >= 0;
       },
       "数值超出范围（0~255）！"},
      {"register -1",
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, -1, 0}, false, {}, t.events) >= 0;
       },
       "数值超出范围（0~255）！"},
      {"register 255",
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, 255, 0}, true, "ab", t.events) >= 0;
       },
       nullptr},
      {"sub 40",
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, 1, 40}, true, "ab", t.events) >= 0;
       },
       "数值超出范围（0~31）！"},
      {"sub 31",
       [](FrameOps& t) {
         return SendRegisterFrame(t.Context(), {5, 1, 31}, true, "ab", t.events) >= 0;
       },
       nullptr},
      {"target 70000", [&](FrameOps& t) { return ExecuteAction(t.Context(), 5, action(70000, 0, 0, 0), t.events); },
       "数值超出范围（0~65535）！"},
      {"target 65535", [&](FrameOps& t) { return ExecuteAction(t.Context(), 5, action(65535, 0, 0, 0), t.events); },
       nullptr},
      {"force 65537 in mode 3",
       [&](FrameOps& t) { return ExecuteAction(t.Context(), 5, action(1, 0, 65537, 3), t.events); },
       "数值超出范围（0~65535）！"},
      {"force 65537 in mode 0, where it is not sent",
       [&](FrameOps& t) { return ExecuteAction(t.Context(), 5, action(1, 0, 65537, 0), t.events); }, nullptr},
      {"speed -1 in mode 5", [&](FrameOps& t) { return ExecuteAction(t.Context(), 5, action(1, -1, 0, 5), t.events); },
       "数值超出范围（0~65535）！"},
      {"manual identifier 12345",
       [](FrameOps& t) { return SendManualRow(t.Context(), "12345", "01", t.events) == ManualRowSend::kSent; },
       "数值超出范围（0~2047）！"},
      {"manual identifier 7FF",
       [](FrameOps& t) { return SendManualRow(t.Context(), "7FF", "01", t.events) == ManualRowSend::kSent; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bench->bench.ClearHistory();
    events.messages.clear();
    events.statuses.clear();
    EXPECT_EQ(c.send(*this), c.refusal == nullptr);
    EXPECT_EQ(History().size(), c.refusal ? 0u : 1u);
    // A manual row says it in the status, so a cycling sender is not held up by a message.
    if (c.refusal) EXPECT_EQ(events.messages + events.statuses, QStringList{c.refusal});
  }
}

}  // namespace
}  // namespace vornix
