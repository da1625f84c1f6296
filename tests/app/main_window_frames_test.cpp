// The main window's manual rows, cyclic sender, register rows and action rows
// on the simulated bench: what the bench received (its frame history), what
// the window shows, and that a failed read of the fields sends nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <functional>

#include "app/label_state.h"
#include "app/window_timers.h"
#include "tests/support/bench_window.h"
#include "tests/support/loop_watch.h"
#include "tests/support/main_window_fields.h"
#include "tests/support/refusing_channel.h"
#include "tests/support/shared_bench.h"

namespace vornix {
namespace {

using namespace main_ids;
using Bytes = std::vector<uint8_t>;

constexpr int kCycleButton = 1051;
constexpr int kCycleInterval = 1052;
constexpr int kMotionMode = 1151;
// Identifier and data edits of the nine manual rows.
constexpr int kRowId[] = {1027, 1029, 1032, 1035, 1038, 1041, 1044, 1047, 1050};
constexpr int kRowData[] = {1026, 1028, 1031, 1034, 1037, 1040, 1043, 1046, 1049};
// Reg, Sub and Val edits of the register rows.
constexpr int kReg[] = {1089, 1098, 1107}, kSub[] = {1091, 1100, 1110}, kVal[] = {1093, 1102, 1112};

struct FrameWindow : testing::Test {
  void Connect(const std::string& benchFile = {}, const QString& kind = QStringLiteral("CAN-II"), bool canFd = false) {
    shared = std::make_unique<SharedBench>(benchFile);
    bench.provider = shared.get();
    bench.adapterKind = kind;
    bench.canFd = canFd;
    bench.Connect();
    bench.SentLines();
  }
  ControlTable& Controls() { return bench.Controls(); }
  CVornixPCToolsDlg& Window() { return *bench.window; }
  std::vector<sim::SimulatedBus::ReceivedFrame> History() { return shared->History(); }

  std::unique_ptr<SharedBench> shared;
  BenchWindow bench;
};

TEST_F(FrameWindow, ManualRowsUseTheirOwnIdentifierOrTheSelectedServo) {
  Connect();
  Controls().SetText(kServoId, "5");
  Controls().SetText(kRowId[2], "7 FF");
  Controls().SetText(kRowData[2], "0102 03");
  EXPECT_TRUE(Window().SendManualRow(2)) << "使用主ID is checked at start";
  Window().OnOptionToggled(kUseMainId);
  EXPECT_TRUE(Window().SendManualRow(2));
  Controls().SetText(kRowData[2], "zz");
  EXPECT_TRUE(Window().SendManualRow(2)) << "a data text starting with a non-hex character";
  Controls().SetText(kRowData[2], "");
  EXPECT_FALSE(Window().SendManualRow(2));
  Controls().SetText(kRowData[2], "11223344556677889900AABB");
  EXPECT_FALSE(Window().SendManualRow(2)) << "11 bytes do not fit a classic frame";
  EXPECT_EQ(Controls().Text(kStatusLabel), "当前接口每帧最多8字节，11字节的帧未发送！");
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 05:01 02 03 ", "07 ff:01 02 03 ", "07 ff:"}));
  const auto history = History();
  ASSERT_EQ(history.size(), 3u);
  for (const auto& received : history) EXPECT_EQ(received.frame.format, kStandardFormat);
  EXPECT_TRUE(bench.messages.texts.isEmpty());
}

TEST_F(FrameWindow, CyclingAlternatesTheFilledRows) {
  Connect();
  Window().OnOptionToggled(kUseMainId);
  Controls().SetText(kRowId[0], "101");
  Controls().SetText(kRowData[0], "aa");
  Controls().SetText(kRowId[4], "105");
  Controls().SetText(kRowData[4], "bb");
  Controls().SetText(kCycleInterval, "10");
  Window().ToggleCycle();
  EXPECT_EQ(Controls().Text(kCycleButton), "停止循环");
  EXPECT_TRUE(Window().Timers().IsRunning(kCycleTimer));
  EXPECT_EQ(Window().Timers().Period(kCycleTimer), 10);
  Window().Timers().KillTimer(kCycleTimer);  // the ticks come from the test, one by one
  for (int tick = 0; tick < 5; ++tick) Window().CycleTick();
  EXPECT_EQ(bench.SentLines(), (QStringList{"01 01:aa ", "01 05:bb ", "01 01:aa ", "01 05:bb ", "01 01:aa "}));

  // With no row filled a tick ends its search, sends nothing and cycling goes on.
  Controls().SetText(kRowData[0], "");
  Controls().SetText(kRowData[4], "");
  Controls().SetText(kCycleInterval, "1");
  Window().ToggleCycle();
  Window().ToggleCycle();
  ASSERT_TRUE(Window().Timers().IsRunning(kCycleTimer));
  QElapsedTimer elapsed;
  elapsed.start();
  QTest::qWait(100);
  EXPECT_LT(elapsed.elapsed(), 30000) << "the window kept handling events";
  EXPECT_TRUE(Window().Timers().IsRunning(kCycleTimer));
  EXPECT_EQ(History().size(), 5u);

  // Ticks of the real timer send the row that is filled (the log timer takes
  // the log lines meanwhile, so the bench's history tells what went out).
  Controls().SetText(kRowData[4], "cc");
  elapsed.restart();
  while (History().size() < 8 && elapsed.elapsed() < 60000) QTest::qWait(5);
  const auto history = History();
  ASSERT_GE(history.size(), 8u);
  for (size_t i = 5; i < history.size(); ++i) {
    EXPECT_EQ(history[i].frame.Identifier(), 0x105u);
    EXPECT_EQ(history[i].frame.data[0], 0xCC);
  }
  Window().ToggleCycle();
  EXPECT_EQ(Controls().Text(kCycleButton), "启动循环");
  EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer));
  EXPECT_TRUE(bench.messages.texts.isEmpty());
}

// A refused row is a failed tick: the rows after it are not sent in its place,
// cycling stops and the status names the row. A single row's refusal is said too.
TEST_F(FrameWindow, CyclingStopsAtTheFirstRowTheAdapterRefuses) {
  shared = std::make_unique<SharedBench>(std::string{});
  RefusingChannelProvider refusing(*shared);
  bench.provider = &refusing;
  bench.adapterKind = QStringLiteral("CAN-II");
  bench.Connect();
  bench.SentLines();
  Window().OnOptionToggled(kUseMainId);
  const char* ids[] = {"101", "105", "107"};
  const int rows[] = {0, 4, 6};
  for (int i = 0; i < 3; ++i) {
    Controls().SetText(kRowId[rows[i]], ids[i]);
    Controls().SetText(kRowData[rows[i]], "aa");
  }
  Controls().SetText(kCycleInterval, "10");
  Window().ToggleCycle();
  Window().Timers().KillTimer(kCycleTimer);  // the ticks come from the test, one by one
  refusing.Refuse(0x105);
  Window().CycleTick();
  Window().CycleTick();
  EXPECT_EQ(Controls().Text(kStatusLabel), "适配器拒收第5行的帧，循环已停止！");
  EXPECT_EQ(Controls().Text(kCycleButton), "启动循环");
  EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer));
  const auto history = History();
  ASSERT_EQ(history.size(), 1u) << "row 7 was not sent in row 5's place";
  EXPECT_EQ(history[0].frame.Identifier(), 0x101u);

  Controls().SetText(kStatusLabel, "");
  EXPECT_FALSE(Window().SendManualRow(4));
  EXPECT_EQ(Controls().Text(kStatusLabel), "适配器拒收，帧未发送！");
  EXPECT_EQ(History().size(), 1u);
  EXPECT_TRUE(bench.messages.texts.isEmpty());
}

TEST_F(FrameWindow, CycleCaptionTimerAndRelease) {
  Connect();
  Controls().SetText(kRowData[0], "01");
  for (const char* interval : {"0", "-5", "abc"}) {
    Controls().SetText(kCycleInterval, interval);
    Window().ToggleCycle();
    EXPECT_EQ(Controls().Text(kCycleButton), "停止循环") << interval;
    EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer)) << interval;
    Window().ToggleCycle();
    EXPECT_EQ(Controls().Text(kCycleButton), "启动循环") << interval;
  }
  // A release kills timer 3 and leaves the caption; the next press only resets it.
  Controls().SetText(kCycleInterval, "20");
  Window().ToggleCycle();
  Window().OnRelease();
  EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer));
  EXPECT_EQ(Controls().Text(kCycleButton), "停止循环");
  Window().ToggleCycle();
  EXPECT_EQ(Controls().Text(kCycleButton), "启动循环");
  EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer));
}

// A tick must never open a validation box: the timer would stack one per tick.
TEST_F(FrameWindow, FailedReadStopsCyclingWithOneMessage) {
  Connect();
  Controls().SetText(kRowData[0], "01");
  Controls().SetText(kCycleInterval, "1");
  Window().ToggleCycle();
  Controls().SetText(kScriptInterval, "0");
  QElapsedTimer elapsed;
  elapsed.start();
  while (Window().Timers().IsRunning(kCycleTimer) && elapsed.elapsed() < 60000) QTest::qWait(5);
  QTest::qWait(20);
  EXPECT_EQ(bench.messages.texts.size(), 1) << bench.messages.texts.join('|').toStdString();
  EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer));
  EXPECT_EQ(Controls().Text(kCycleButton), "启动循环");
  bench.SentLines();
  const size_t sent = History().size();
  QTest::qWait(20);
  EXPECT_EQ(History().size(), sent);
}

TEST_F(FrameWindow, FailedReadSendsNothing) {
  Connect("[servo 5]\nregister 1 0 = 12 34\n");
  Controls().SetText(kServoId, "5");
  Controls().SetText(kRowData[0], "01");
  Controls().SetText(kVal[0], "ab");
  Controls().SetText(kCycleInterval, "10");
  Controls().SetText(kScriptInterval, "0");
  const struct {
    const char* name;
    void (*run)(CVornixPCToolsDlg&);
  } cases[] = {
      {"manual row", [](CVornixPCToolsDlg& w) { w.SendManualRow(0); }},
      {"cycle", [](CVornixPCToolsDlg& w) { w.ToggleCycle(); }},
      {"register read", [](CVornixPCToolsDlg& w) { w.ReadRegister(0); }},
      {"register write", [](CVornixPCToolsDlg& w) { w.WriteRegister(0); }},
      {"action", [](CVornixPCToolsDlg& w) { w.ExecuteAction(0); }},
  };
  for (const auto& c : cases) {
    bench.messages.texts.clear();
    c.run(Window());
    EXPECT_EQ(bench.messages.texts.size(), 1) << c.name;
    EXPECT_EQ(Controls().Text(kCycleButton), "启动循环") << c.name;
    EXPECT_FALSE(Window().Timers().IsRunning(kCycleTimer)) << c.name;
    EXPECT_EQ(Controls().Text(kVal[0]), "ab") << c.name;
  }
  EXPECT_TRUE(History().empty());
}

// A read returns at once with its frame sent and the bus controls disabled;
// the row shows the answer when the session's read ends.
TEST_F(FrameWindow, RegisterRowsReadAndWriteTheSelectedServo) {
  // The answer comes 40 ms after the request, well within the read's 100 ms,
  // so the read is still waiting when the call returns, however loaded the machine.
  Connect("[bench]\nlatency_us = 40000\n[servo 5]\nregister 1 0 = 12 34\n");
  Controls().SetText(kServoId, "5");
  Controls().SetText(kVal[0], "ff");
  // The frames sent up to the read's start (the log timer takes them into the view later).
  const auto readAndWait = [this](int row) {
    Window().ReadRegister(row);
    const QStringList sent = bench.SentLines();
    LoopWatch watch;
    EXPECT_TRUE(watch.Until([&] { return !Window().SequenceRunning(); }));
    return sent;
  };
  Window().ReadRegister(0);
  EXPECT_TRUE(Window().SequenceRunning());
  EXPECT_EQ(Controls().Text(kVal[0]), "") << "emptied once the read is sent";
  for (int id : {kServoId, 1094, 1095, 1103}) EXPECT_FALSE(Controls().IsEnabled(id)) << id;
  EXPECT_EQ(bench.SentLines(), QStringList{"00 01 01 05:"});
  LoopWatch watch;
  ASSERT_TRUE(watch.Until([&] { return !Window().SequenceRunning(); }));
  EXPECT_GE(watch.turns, 1) << "the event loop turns while the read waits";
  EXPECT_EQ(Controls().Text(kVal[0]), "12 34 ");
  EXPECT_EQ(Window().Members().registerValue[0], "12 34 ");
  for (int id : {kServoId, 1094, 1095, 1103}) EXPECT_TRUE(Controls().IsEnabled(id)) << id;

  Controls().SetText(kReg[1], "7");
  Controls().SetText(kSub[1], "2");
  Controls().SetText(kVal[1], "01\t02 0304");
  Window().WriteRegister(1);
  Controls().SetText(kVal[1], "");
  EXPECT_EQ(readAndWait(1), (QStringList{"02 07 01 85:01 02 03 04 ", "02 07 01 05:"}));
  EXPECT_EQ(Controls().Text(kVal[1]), "01 02 03 04 ");

  // A register nobody answers for leaves the value empty; a write of nothing sends nothing.
  Controls().SetText(kReg[2], "99");
  Controls().SetText(kVal[2], "zz");
  Window().WriteRegister(2);
  EXPECT_EQ(readAndWait(2), QStringList{"00 63 01 05:"});
  EXPECT_EQ(Controls().Text(kVal[2]), "");
  EXPECT_EQ(Controls().Text(kStatusLabel), "读寄存器无应答：伺服 5，Reg 99，Sub 0");

  // Servo 200 would be addressed as 72.
  Controls().SetText(kServoId, "200");
  Controls().SetText(kVal[0], "01");
  Window().WriteRegister(0);
  Window().ReadRegister(0);
  EXPECT_FALSE(Window().SequenceRunning());
  EXPECT_EQ(Controls().Text(kVal[0]), "01") << "a refused read leaves the value";
  EXPECT_TRUE(bench.SentLines().isEmpty());
  EXPECT_EQ(Controls().Text(kStatusLabel), "伺服ID 200 超出寄存器帧的地址范围（0~127），未发送！");
  EXPECT_TRUE(bench.messages.texts.isEmpty());
}

// "全部停止" during a read ends it at once: the row stays empty, the status
// says the read was cancelled, and the controls come back.
TEST_F(FrameWindow, StopAllCancelsARegisterRead) {
  Connect("[servo 5]\nsilent = yes\n");
  Controls().SetText(kServoId, "5");
  Window().ReadRegister(0);
  ASSERT_TRUE(Window().SequenceRunning());
  bench.SentLines();
  Window().StopAllServos();
  EXPECT_FALSE(Window().SequenceRunning());
  EXPECT_EQ(Controls().Text(kStatusLabel), "操作已取消");
  EXPECT_EQ(Controls().Text(kVal[0]), "");
  EXPECT_TRUE(Controls().IsEnabled(1094));
  for (const QString& line : bench.SentLines()) EXPECT_FALSE(line.contains("01 05:")) << "no read after the cancel";
}

TEST_F(FrameWindow, ActionRowSendsTheTargetsOfTheMode) {
  Connect("[servo 3]\n", QStringLiteral("PCAN"), true);
  Controls().SetText(kServoId, "3");
  Controls().SetText(kMotionMode, "5-位置速度力控模式");
  Controls().SetText(1123, "100");
  Window().ExecuteAction(0);
  Controls().SetText(kMotionMode, "");
  // Regression: a target of 70000 was sent as its low 16 bits, 4464.
  Controls().SetText(1131, "70000");
  Window().ExecuteAction(1);
  EXPECT_EQ(History().size(), 1u);
  EXPECT_EQ(bench.messages.texts, QStringList{"数值超出范围（0~65535）！"});
  bench.messages.texts.clear();
  Controls().SetText(1131, "4464");
  Window().ExecuteAction(1);
  const auto history = History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].frame.Identifier(), 0x00140183u);
  EXPECT_EQ(Bytes(history[0].frame.data.begin(), history[0].frame.data.begin() + 14),
            (Bytes{0xA1, 0x64, 0x00, 0x88, 0x13, 0xD0, 0x07, 0xA2, 0x00, 0x00, 0x88, 0x13, 0xD0, 0x07}));
  // An empty mode is mode 0: 18 bytes (20 with the CAN FD padding), headers 01 to 06.
  const QStringList sent = bench.SentLines();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[1], "00 14 01 83:01 70 11 02 00 00 03 00 00 04 00 00 05 00 00 06 00 00 ");
  const std::optional<Bytes> stored = shared->Register(3, 20, 0);
  ASSERT_TRUE(stored);
  EXPECT_EQ(Bytes(stored->begin(), stored->begin() + 3), (Bytes{0x01, 0x70, 0x11}));
  EXPECT_TRUE(bench.messages.texts.isEmpty());
}

TEST_F(FrameWindow, ActionRowOnClassicCanIsNotCut) {
  Connect("[servo 3]\n");
  Controls().SetText(kServoId, "3");
  Window().ExecuteAction(2);
  EXPECT_TRUE(History().empty());
  EXPECT_EQ(Controls().Text(kStatusLabel), "当前接口每帧最多8字节，18字节的帧未发送！");
}

// Regression: box 1011 starts at "0", and 正转, the lock tests, 一键测试 and
// the other operations on one servo then addressed ID 0, which every servo on
// the bus obeys. They send nothing and ask for a servo; a stop still goes to
// every servo.
TEST_F(FrameWindow, OperationsOnOneServoAreNotSentToIdZero) {
  Connect("[servo 3]\n", QStringLiteral("PCAN"), true);
  Controls().SetText(kServoId, "0");
  Controls().SetText(kVal[0], "01");
  const struct {
    const char* what;
    std::function<void(CVornixPCToolsDlg&)> press;
  } cases[] = {
      {"正转", [](CVornixPCToolsDlg& w) { w.SendMotion(MotionDirection::Forward); }},
      {"反转", [](CVornixPCToolsDlg& w) { w.SendMotion(MotionDirection::Reverse); }},
      {"重启", [](CVornixPCToolsDlg& w) { w.RestartServo(); }},
      {"恢复出厂", [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Restore); }},
      {"保存出厂", [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Save); }},
      {"修改ID", [](CVornixPCToolsDlg& w) { w.ChangeServoId(); }},
      {"+178", [](CVornixPCToolsDlg& w) { w.LockTest(LockTarget::Plus178); }},
      {"-178", [](CVornixPCToolsDlg& w) { w.LockTest(LockTarget::Minus178); }},
      {"一键测试", [](CVornixPCToolsDlg& w) { w.StartOneKeyTest(); }},
      {"写", [](CVornixPCToolsDlg& w) { w.WriteRegister(0); }},
      {"读", [](CVornixPCToolsDlg& w) { w.ReadRegister(0); }},
      {"执行", [](CVornixPCToolsDlg& w) { w.ExecuteAction(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bench.messages.texts.clear();
    c.press(Window());
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(bench.SentLines().isEmpty());
    EXPECT_EQ(bench.messages.texts, QStringList{"ID 0 会发给总线上的所有伺服，请先查找设备或选择一个伺服ID！"});
  }
  bench.messages.texts.clear();
  Window().SendMotion(MotionDirection::Stopped);
  EXPECT_EQ(History().size(), 2u) << "a stop goes to every servo";
  EXPECT_TRUE(bench.messages.texts.isEmpty());
  // An ID beyond a command frame's byte would reach another servo (265 is 9).
  Controls().SetText(kServoId, "265");
  Window().SendMotion(MotionDirection::Forward);
  Window().SendMotion(MotionDirection::Stopped);
  EXPECT_EQ(History().size(), 2u);
  EXPECT_EQ(bench.messages.texts, QStringList(2, "数值超出范围（1~255）！"));
}

}  // namespace
}  // namespace vornix
