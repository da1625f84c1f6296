// The servo operations of the main window on the simulated bench: how the
// window reads its fields for them and shows what they return. What the
// operations send and decide is tested without a window (tests/ops).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "app/label_state.h"
#include "app/response_state.h"
#include "app/window_timers.h"
#include "tests/support/bench_window.h"
#include "tests/support/loop_watch.h"
#include "tests/support/main_window_fields.h"

namespace vornix {
namespace {

using namespace main_ids;

constexpr int kVersionEdit = 1017;
constexpr int kNewIdEdit = 1015;

TEST(ServoOperations, ScanListsTheBenchServosWithTheirIdentities) {
  BenchWindow bench;
  bench.Connect();
  EXPECT_FALSE(bench.Controls().Widget(kBenchNotice)->isHidden()) << "the window says the bench answers";
  bench.window->Timers().KillTimer(kLogTimer);  // every frame stays in the log for this test
  bench.SentLines();
  bench.window->ScanDevices();
  ASSERT_TRUE(bench.WaitForSequenceEnd());
  EXPECT_EQ(bench.ListedServos(), (QStringList{"1", "2", "3"}));
  // One identity line per servo: its identifier, then the joined identity bytes in hex.
  const QStringList info = bench.window->Members().infoText.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(info.size(), 3);
  for (int servo = 1; servo <= 3; ++servo) {
    const QString& line = info[servo - 1];
    EXPECT_TRUE(line.startsWith(QString::asprintf("00 %02x:f0 80 56 31 2e 30 2e 32 ", servo))) << line.toStdString();
    EXPECT_TRUE(line.contains(QString::asprintf("73 65 72 76 6f 20 %02x ", '0' + servo))) << line.toStdString();
  }
  EXPECT_EQ(bench.Controls().Text(kServoId), "1");
  EXPECT_TRUE(bench.Controls().Text(kVersionEdit).contains("bench servo 1")) << "当前版本： of the first servo";
  const QStringList sent = bench.SentLines();
  ASSERT_EQ(sent.size(), 256);
  EXPECT_EQ(sent.first(), "00 01:f0 ");
  EXPECT_EQ(sent[254], "00 ff:f0 ");
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
  EXPECT_TRUE(bench.messages.texts.isEmpty());

  // Picking another servo from the box shows its identity.
  auto* box = bench.Controls().As<QComboBox>(kServoId);
  box->setCurrentIndex(2);
  emit box->activated(2);
  EXPECT_EQ(bench.window->Members().selectedServoId, 3);
  EXPECT_TRUE(bench.Controls().Text(kVersionEdit).contains("bench servo 3"));
  // An ID typed outside 0..255 has no identity text.
  box->setEditText("300");
  emit box->lineEdit()->textEdited("300");
  EXPECT_EQ(bench.window->Members().selectedServoId, 300);
  EXPECT_EQ(bench.Controls().Text(kVersionEdit), "");
  bench.window->OnRelease();
  EXPECT_TRUE(bench.Controls().Widget(kBenchNotice)->isHidden());
}

// The scan's 400 ms settling and its 255 queries with their 1 ms waits no
// longer hold the window: the click returns with nothing sent, the event loop
// turns while the queries go out, and the scan's end lists the servos.
TEST(ServoOperations, ScanReturnsAtOnceAndTheWindowTurnsWhileItQueries) {
  BenchWindow bench;
  bench.Connect();
  bench.window->Timers().KillTimer(kLogTimer);  // every frame stays in the log for this test
  bench.SentLines();
  bench.Controls().As<QAbstractButton>(1005)->click();
  EXPECT_TRUE(bench.window->SequenceRunning());
  EXPECT_TRUE(bench.SentLines().isEmpty()) << "the bus settles first";
  for (int id : {1005, 1007, kServoId}) EXPECT_FALSE(bench.Controls().IsEnabled(id)) << id;
  QStringList sent;
  int turnsWhileQuerying = 0;
  LoopWatch watch;
  ASSERT_TRUE(watch.Until([&] {
    sent += bench.SentLines();
    if (!sent.isEmpty() && sent.last() != "00 00:c1 01 ") ++turnsWhileQuerying;
    return !bench.window->SequenceRunning();
  }, 60000));
  sent += bench.SentLines();
  EXPECT_GE(turnsWhileQuerying, 3) << "the event loop turned between the first query and the scan's end";
  std::cout << "longest event-loop gap during the scan: " << watch.longestGapMs << " ms (" << turnsWhileQuerying
            << " turns while querying)\n";
  ASSERT_EQ(sent.size(), 256);
  for (int id = 1; id <= 255; ++id) EXPECT_EQ(sent[id - 1], QString::asprintf("00 %02x:f0 ", id));
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
  EXPECT_EQ(bench.ListedServos(), (QStringList{"1", "2", "3"}));
  for (int id : {1005, 1007, kServoId}) EXPECT_TRUE(bench.Controls().IsEnabled(id)) << id;
}

// "全部停止" during a scan: no query after it, the servos answered so far stay
// listed, and the scan's end frame closes the queries that went out.
TEST(ServoOperations, StopAllDuringAScanEndsItsQueries) {
  BenchWindow bench;
  bench.Connect();
  bench.window->Timers().KillTimer(kLogTimer);
  bench.SentLines();
  bench.window->ScanDevices();
  QStringList sent;
  LoopWatch watch;
  ASSERT_TRUE(watch.Until([&] {
    sent += bench.SentLines();
    return sent.size() >= 3;
  }, 60000));
  bench.window->StopAllServos();
  EXPECT_FALSE(bench.window->SequenceRunning());
  sent += bench.SentLines();
  const qsizetype end = sent.indexOf("00 00:c1 01 ");
  ASSERT_GE(end, 3);
  EXPECT_LT(end, 255) << "the queries stopped";
  for (qsizetype i = 0; i < end; ++i) EXPECT_TRUE(sent[i].endsWith(":f0 ")) << sent[i].toStdString();
  for (qsizetype i = end + 1; i < sent.size(); ++i)
    EXPECT_FALSE(sent[i].endsWith(":f0 ")) << "after the cancel only stops: " << sent[i].toStdString();
  EXPECT_TRUE(bench.Controls().IsEnabled(1005));
}

TEST(ServoOperations, WindowShowsWhatEachOperationReturns) {
  const struct {
    const char* name;
    const char* benchFile;
    const char* servo;
    const char* newId;
    void (*run)(CVornixPCToolsDlg&);
    const char* status;  // status label afterwards; null: not looked at
    const char* info;    // the info box afterwards; null: not looked at
    QStringList listed;  // box 1011 after the operation's closing scan
    QStringList messages;
  } cases[] = {
      {"nobody answers the scan", "[servo 9]\nsilent = yes\n", "0", "1", [](CVornixPCToolsDlg& w) { w.ScanDevices(); },
       nullptr, "未找到设备！\r\n", {}, {}},
      {"ID change", "", "2", "9", [](CVornixPCToolsDlg& w) { w.ChangeServoId(); }, "ID已修改！", nullptr,
       {"1", "3", "9"}, {}},
      {"ID change unanswered", "", "5", "6", [](CVornixPCToolsDlg& w) { w.ChangeServoId(); }, nullptr, nullptr,
       {"1", "2", "3"}, {}},
      {"ID change refused", "", "1", "255", [](CVornixPCToolsDlg& w) { w.ChangeServoId(); }, nullptr, nullptr,
       {}, {"数据不合理！！"}},
      {"factory save", "[servo 4]\n", "4", "1",
       [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Save); }, "已保存出厂！", nullptr, {"4"}, {}},
      {"factory restore to the factory ID", "[servo 7]\nfactory_id = 1\n", "7", "1",
       [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Restore); }, "已恢复出厂！", nullptr, {"1"},
       {}},
      {"factory restore unanswered", "", "5", "1",
       [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Restore); }, "恢复出厂失败！", nullptr, {},
       {}},
  };
  for (const auto& c : cases) {
    BenchWindow bench;
    bench.Connect(c.benchFile);
    bench.Controls().SetText(kServoId, c.servo);
    bench.Controls().SetText(kNewIdEdit, c.newId);
    c.run(*bench.window);
    ASSERT_TRUE(bench.WaitForSequenceEnd()) << c.name;
    if (c.status) {
      EXPECT_EQ(bench.Controls().Text(kStatusLabel), c.status) << c.name;
    } else {
      EXPECT_NE(bench.Controls().Text(kStatusLabel), "ID已修改！") << c.name;
    }
    if (c.info) {
      EXPECT_EQ(bench.window->Members().infoText, c.info) << c.name;
    }
    EXPECT_EQ(bench.ListedServos(), c.listed) << c.name;
    EXPECT_EQ(bench.messages.texts, c.messages) << c.name;
  }
}

// The restore's waits (300, 300, 500 ms and the 2 s pause) no longer hold
// the window: the handler returns after the first frame, the event loop turns
// until the exchange ends, and only then does the closing scan run.
TEST(ServoOperations, FactoryRestoreReturnsAtOnceAndTheWindowTurnsMeanwhile) {
  BenchWindow bench;
  bench.Connect("[servo 7]\nfactory_id = 1\n");
  bench.Controls().SetText(kServoId, "7");
  bench.SentLines();
  bench.window->RunFactoryOperation(FactoryOperation::Restore);
  EXPECT_TRUE(bench.window->SequenceRunning());
  EXPECT_EQ(bench.SentLines(), QStringList{"00 07:83 01 "});
  EXPECT_FALSE(bench.Controls().IsEnabled(kServoId));
  int turns = 0;
  QTimer look;
  look.callOnTimeout([&] { ++turns; });
  look.start(5);
  ASSERT_TRUE(bench.WaitForSequenceEnd());
  EXPECT_GE(turns, 10) << "the event loop turned while the servo answered";
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "已恢复出厂！");
  EXPECT_EQ(bench.ListedServos(), QStringList{"1"}) << "the closing scan lists it under its factory ID";
  EXPECT_TRUE(bench.Controls().IsEnabled(kServoId));
}

TEST(ServoOperations, InfoBoxMarksAnIdTwoServosAnswerUnder) {
  BenchWindow bench;
  bench.Connect("[servo 5]\nidentity = left knee\n[servo 5]\nidentity = right hip\n[servo 6]\n");
  bench.window->ScanDevices();
  ASSERT_TRUE(bench.WaitForSequenceEnd());
  const QStringList info = bench.window->Members().infoText.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(info.size(), 2);
  EXPECT_EQ(info[0], "00 05:ID重复？");
  EXPECT_TRUE(info[1].startsWith("00 06:f0 80 ")) << info[1].toStdString();
  EXPECT_EQ(bench.Controls().Text(kVersionEdit), "ID重复？") << "5 is the first listed and selected";
}

TEST(ServoOperations, AnglePrintingCaptionCarriesTheState) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "2");
  bench.SentLines();
  bench.window->ToggleAnglePrint();
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), "停止角度打印");
  EXPECT_TRUE(bench.window->Session().StreamDecoded());
  bench.window->ToggleAnglePrint();
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), "开始角度打印");
  EXPECT_FALSE(bench.window->Session().StreamDecoded());
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 02:ee 02 00 ", "00 02:ee 00 00 "}));
  // With "仅plotjuggler" both go to every servo and the flag stays clear.
  bench.Controls().SetChecked(1087, true);
  bench.window->ToggleAnglePrint();
  EXPECT_FALSE(bench.window->Session().StreamDecoded());
  bench.window->ToggleAnglePrint();
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 00:ee 02 00 ", "00 00:ee 00 00 "}));
}

// Fault pinned: a handler whose read of the fields stopped at a bad value went
// on with the values of the last good read, so a factory restore could reach
// the previously selected servo. Now the validation message shows and the
// handler sends nothing, starts nothing and changes nothing.
TEST(ServoOperations, AFailedReadOfTheFieldsSendsNothing) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "2");
  ASSERT_TRUE(bench.window->UpdateData(true));
  bench.Controls().SetText(kFilePath, bench.folder.filePath("fw.bin"));
  const struct {
    const char* name;
    int badControl;
    void (*run)(CVornixPCToolsDlg&);
  } cases[] = {
      {"restore", kServoId, [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Restore); }},
      {"save", kScriptInterval, [](CVornixPCToolsDlg& w) { w.RunFactoryOperation(FactoryOperation::Save); }},
      {"restart", kServoId, [](CVornixPCToolsDlg& w) { w.RestartServo(); }},
      {"forward", kScriptInterval, [](CVornixPCToolsDlg& w) { w.SendMotion(MotionDirection::Forward); }},
      {"angle printing", kServoId, [](CVornixPCToolsDlg& w) { w.ToggleAnglePrint(); }},
      {"ID change, servo", kServoId, [](CVornixPCToolsDlg& w) { w.ChangeServoId(); }},
      {"ID change, new ID", kNewIdEdit, [](CVornixPCToolsDlg& w) { w.ChangeServoId(); }},
      {"upgrade", kScriptInterval, [](CVornixPCToolsDlg& w) { w.StartUpgrade(); }},
      {"connect again", kScriptInterval, [](CVornixPCToolsDlg& w) { w.OnConnect(); }},
  };
  for (const auto& c : cases) {
    const QString good = bench.Controls().Text(c.badControl);
    bench.Controls().SetText(c.badControl, c.badControl == kScriptInterval ? "" : "x");
    bench.messages.texts.clear();
    bench.SentLines();
    c.run(*bench.window);
    EXPECT_EQ(bench.messages.texts, QStringList{"请输入一个整数。"}) << c.name;
    EXPECT_TRUE(bench.SentLines().isEmpty()) << c.name;
    EXPECT_EQ(bench.window->Members().selectedServoId, 2) << c.name;
    EXPECT_EQ(bench.window->Motion(), MotionDirection::Stopped) << c.name;
    EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), "开始角度打印") << c.name;
    EXPECT_FALSE(bench.window->Timers().IsRunning(kUpgradeMonitorTimer)) << c.name;
    bench.Controls().SetText(c.badControl, good);
  }
  EXPECT_EQ(bench.bus.Connected.load(), 1u);
}

// What the tool set going is stopped before the adapter is let go by the
// user (button or close); a link already gone is released without a frame.
TEST(SafetyStops, ReleaseStopsATurningOrStreamingServoFirst) {
  const struct {
    const char* name;
    bool turn, stream, plotJugglerOnly;
    void (*release)(CVornixPCToolsDlg&);
    QStringList sent;
  } cases[] = {
      {"idle", false, false, false, [](CVornixPCToolsDlg& w) { w.OnRelease(); }, {}},
      {"turning", true, false, false, [](CVornixPCToolsDlg& w) { w.OnRelease(); }, {"00 02:a6 00 ", "00 02:a6 00 00 "}},
      {"streaming, window closed", false, true, false, [](CVornixPCToolsDlg& w) { w.close(); }, {"00 02:ee 00 00 "}},
      {"both, every servo streaming", true, true, true, [](CVornixPCToolsDlg& w) { w.OnRelease(); },
       {"00 02:a6 00 ", "00 02:a6 00 00 ", "00 00:ee 00 00 "}},
      {"turning, link lost", true, false, false, [](CVornixPCToolsDlg& w) { w.ReleaseLostLink(); }, {}},
  };
  for (const auto& c : cases) {
    BenchWindow bench;
    bench.Connect();
    bench.Controls().SetText(kServoId, "2");
    bench.Controls().SetChecked(1087, c.plotJugglerOnly);
    if (c.turn) bench.window->SendMotion(MotionDirection::Forward);
    if (c.stream) bench.window->ToggleAnglePrint();
    bench.SentLines();
    c.release(*bench.window);
    EXPECT_EQ(bench.bus.Connected.load(), 0u) << c.name;
    EXPECT_EQ(bench.SentLines(), c.sent) << c.name;
  }
}

TEST(SafetyStops, StopAllReachesEveryListedServoFromTheShortcut) {
  BenchWindow bench;
  bench.Connect();
  bench.window->ScanDevices();
  ASSERT_TRUE(bench.WaitForSequenceEnd());
  bench.window->SendMotion(MotionDirection::Reverse);
  bench.window->ToggleAnglePrint();
  bench.window->show();
  bench.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(bench.window.get()));
  bench.SentLines();
  // From whatever control has the focus.
  bench.Controls().Widget(kNewIdEdit)->setFocus();
  QTest::keyClick(bench.Controls().Widget(kNewIdEdit), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QStringList expected;
  for (const char* id : {"01", "02", "03"})
    expected << QString("00 %1:a6 00 ").arg(id) << QString("00 %1:a6 00 00 ").arg(id)
             << QString("00 %1:ee 00 00 ").arg(id);
  expected << "00 00:ee 00 00 ";
  EXPECT_EQ(bench.SentLines(), expected);
  EXPECT_EQ(bench.window->Motion(), MotionDirection::Stopped);
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), "开始角度打印");
  EXPECT_FALSE(bench.window->Session().StreamDecoded());
}

}  // namespace
}  // namespace vornix
