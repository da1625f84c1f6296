// The production tests of the main window on the simulated bench: the
// one-key test from its button to the overall verdict and the report line,
// and the expected ID and version checks. The verdicts themselves are tested
// without a window (tests/rx, tests/ops).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>

#include "app/label_state.h"
#include "app/response_state.h"
#include "app/window_timers.h"
#include "dialogs/colour_label.h"
#include "dialogs/rotation_plot_dialog.h"
#include "tests/support/bench_window.h"
#include "tests/support/loop_watch.h"

namespace vornix {
namespace {

using namespace main_ids;

constexpr int kOneKeyButton = 1061;
constexpr int kLockPlusButton = 1058;
constexpr int kScriptIntervalEdit = 1079;
constexpr int kExpectedIdEdit = 1069;
constexpr int kExpectedVersionEdit = 1070;
constexpr int kVerdictLabels[] = {1064, 1065, 1066, 1067, 1068};
const QString kStreamOff = QStringLiteral("开始角度打印");

void Click(BenchWindow& bench, int id) { bench.Controls().As<QAbstractButton>(id)->click(); }

// Runs the event loop, as the program does, until the one-key test has given
// 1061 back. (A wait that sleeps between its looks would let the status
// stream overflow the receive ring, as a stalled window would.)
bool WaitForTestEnd(BenchWindow& bench, int ms = 20000) {
  QEventLoop loop;
  QTimer look;
  look.callOnTimeout([&] {
    if (bench.Controls().IsEnabled(kOneKeyButton)) loop.quit();
  });
  look.start(5);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return bench.Controls().IsEnabled(kOneKeyButton);
}

QStringList ReportLines(BenchWindow& bench) {
  QFile file(bench.window->TestReportPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Selects a servo as typing its ID into box 1011 does, with the identity text
// a scan would have stored for it (the scan itself is tested elsewhere).
void SelectServo(BenchWindow& bench, int id, const std::string& identity) {
  bench.window->Responses().identityTexts.Set(
      uint8_t(id), std::span(reinterpret_cast<const uint8_t*>(identity.data()), identity.size()));
  auto* box = bench.Controls().As<QComboBox>(kServoId);
  box->setEditText(QString::number(id));
  emit box->lineEdit()->textEdited(box->currentText());
}

std::vector<int> Verdicts(BenchWindow& bench) {
  std::vector<int> states;
  for (int id : kVerdictLabels) states.push_back(bench.window->GetLabelState(id));
  return states;
}

TEST(OneKeyTest, HealthyServoEndsGreenWithTheStreamOffAndOneReportLine) {
  BenchWindow bench;
  QFile production(bench.folder.filePath("Production.ini"));
  ASSERT_TRUE(production.open(QIODevice::WriteOnly));
  production.write("[Production]\noperator=Li Wei\nstation=line-3\n");
  production.close();
  // 500 status frames a second: the window has 18 ms to come to the ten-slot
  // ring before a frame is lost, and a lost frame bends the analysed line.
  bench.Connect("[servo 1]\nstream_rate_hz = 500\n");
  // 1017 still shows what an earlier unit under this ID said.
  SelectServo(bench, 1, "OLD UNIT V0.9");
  bench.Controls().As<QLineEdit>(kExpectedVersionEdit)->setText("V1.0.2 bench servo 1");
  ASSERT_EQ(bench.window->GetLabelState(1072), kFail);
  bench.Controls().SetText(kSerialNumberEdit, "SN-0042");
  // The stream is already on when the test starts: it is left on, not toggled off.
  Click(bench, kAnglePrintButton);
  bench.SentLines();
  Click(bench, kOneKeyButton);
  EXPECT_FALSE(bench.Controls().IsEnabled(kOneKeyButton));
  // On a slow machine the unit may have answered and the test gone on already:
  // what counts is that the identity query went out first.
  const QStringList first = bench.SentLines();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first.front(), "00 01:f0 ") << "the unit is asked who it is first";
  ASSERT_TRUE(WaitForTestEnd(bench));
  // What it said is shown and checked now.
  EXPECT_EQ(bench.Controls().Text(1017), "V1.0.2 bench servo 1");
  EXPECT_EQ(bench.window->GetLabelState(1072), kPass);
  EXPECT_EQ(Verdicts(bench), (std::vector<int>{0, 0, 0, 0, 1})) << ReportLines(bench).join('\n').toStdString();
  for (int id : kVerdictLabels) {
    const auto colour = bench.Controls().As<ColourLabel>(id)->TextBackground();
    ASSERT_TRUE(colour) << id;
    EXPECT_EQ(*colour, id == 1068 ? QColor(0, 255, 0) : QColor(128, 128, 128)) << id;
  }
  const QString figures = bench.Controls().Text(1065);
  EXPECT_TRUE(QRegularExpression(R"(^>\d\d/1000\\\d\d<$)").match(figures).hasMatch()) << figures.toStdString();
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), kStreamOff);
  EXPECT_FALSE(bench.window->SequenceRunning());
  EXPECT_TRUE(bench.messages.texts.isEmpty()) << bench.messages.texts.join('\n').toStdString();

  const QStringList report = ReportLines(bench);
  ASSERT_EQ(report.size(), 2);
  EXPECT_TRUE(report[0].startsWith("time,servo,version,direction,sensor"));
  const QStringList fields = report[1].split(',');
  ASSERT_EQ(fields.size(), 25) << report[1].toStdString();
  EXPECT_EQ(fields[1], "1");
  EXPECT_EQ(fields[2], "\"V1.0.2 bench servo 1\"");
  EXPECT_EQ(fields.mid(3, 4), (QStringList{"pass", "pass", "pass", "pass"}));
  EXPECT_EQ(fields.mid(11, 3), (QStringList{"2025", "-2025", "pass"}));
  // CAN-II on the bench; what the version edit showed beside what the unit said.
  EXPECT_EQ(fields.mid(15, 4), (QStringList{"CAN-II", "模拟", "yes", "\"OLD UNIT V0.9\""}));
  EXPECT_EQ(fields.mid(19, 2), (QStringList{"pass", "pass"})) << "expected ID 1 and version, against the unit";
  EXPECT_EQ(fields.mid(21), (QStringList{"SN-0042", "\"Li Wei\"", "line-3", "一键测试合格"}));
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "一键测试合格");
  EXPECT_EQ(bench.Controls().Text(kSerialNumberEdit), "");  // ready for the next unit's

  // The picture of the rotation half, beside the report and named by the serial number.
  const QString picture = bench.window->LastRotationPicture();
  EXPECT_EQ(QFileInfo(picture).fileName(), "rotation-SN-0042.png");
  EXPECT_EQ(QFileInfo(picture).absolutePath(), QFileInfo(bench.window->TestReportPath()).absolutePath());
  EXPECT_GT(QImage(picture).width(), 100);
  const RotationPlotDialog& plot = bench.window->RotationPlot();
  for (int direction : {0, 1}) {
    EXPECT_GT(plot.Points(direction, 0), 100) << "every sample of the revolution, direction " << direction;
    EXPECT_GT(plot.Points(direction, 1), 50) << "the judged window";
    EXPECT_LT(plot.Points(direction, 1), plot.Points(direction, 0));
    EXPECT_EQ(plot.Points(direction, 2), 2) << "the line's two ends";
    EXPECT_EQ(plot.Points(direction, 3), plot.Points(direction, 1)) << "a deviation for every judged sample";
    EXPECT_EQ(plot.Points(direction, 4), 1) << "the largest one marked";
  }
}

TEST(OneKeyTest, ServoStillTurningAfterTheStopFailsTheDirectionWithWhy) {
  BenchWindow bench;
  bench.Connect("[servo 1]\nstream_rate_hz = 500\ncoast_ms = 600\n");
  SelectServo(bench, 1, "V1.0.2 bench servo 1");
  Click(bench, kOneKeyButton);
  ASSERT_TRUE(WaitForTestEnd(bench));
  EXPECT_EQ(bench.window->GetLabelState(1064), kFail);
  EXPECT_EQ(bench.window->GetLabelState(1068), kFail);
  EXPECT_EQ(bench.Controls().Text(1064), "停止后仍在转动");
  EXPECT_TRUE(bench.Controls().Text(kStatusLabel).startsWith("一键测试不合格：方向测试（停止后仍在转动）"))
      << bench.Controls().Text(kStatusLabel).toStdString();
}

// A silent unit used to be turned, locked and timed out (24 s in the
// command line); its identity query fails it now, within 5 s.
TEST(OneKeyTest, SilentServoFailsAtItsIdentityQueryAndGivesTheButtonBack) {
  BenchWindow bench;
  bench.Connect("[servo 1]\nsilent = yes\n");
  bench.Controls().As<QComboBox>(kServoId)->setEditText("1");
  bench.window->Timers().KillTimer(kLogTimer);  // the sent lines stay in the log buffer
  bench.SentLines();
  Click(bench, kOneKeyButton);
  ASSERT_TRUE(WaitForTestEnd(bench));
  EXPECT_EQ(Verdicts(bench), (std::vector<int>{0, 0, 0, 0, 2}));
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "一键测试不合格：设备无响应！");
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 01:f0 ", "00 01:f0 ", "00 01:f0 "})) << "nothing turned";
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), kStreamOff);
  const QStringList report = ReportLines(bench);
  ASSERT_EQ(report.size(), 2);
  EXPECT_TRUE(report[1].contains(",1,,none,none,none,none,0,0,0,0,,,fail,")) << report[1].toStdString();
}

TEST(OneKeyTest, ReleaseDuringTheTestEndsItCancelled) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().As<QComboBox>(kServoId)->setEditText("1");
  Click(bench, kOneKeyButton);
  QTest::qWait(200);
  ASSERT_TRUE(bench.window->Rotation().OneKeyTestRunning());
  bench.window->OnRelease();
  EXPECT_FALSE(bench.window->Rotation().OneKeyTestRunning());
  EXPECT_FALSE(bench.window->SequenceRunning());
  bench.window->OnConnect();
  EXPECT_TRUE(bench.Controls().IsEnabled(kOneKeyButton));
  const QStringList report = ReportLines(bench);
  ASSERT_EQ(report.size(), 2);
  EXPECT_TRUE(report[1].contains(",cancelled,")) << report[1].toStdString();
  EXPECT_TRUE(report[1].endsWith(",一键测试已取消")) << report[1].toStdString();
}

TEST(OneKeyTest, UnreadableFieldsStartNothing) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kScriptIntervalEdit, "0");  // outside 1..1000
  bench.SentLines();
  Click(bench, kOneKeyButton);
  EXPECT_EQ(bench.messages.texts.size(), 1) << bench.messages.texts.join(QLatin1Char(10)).toStdString();
  EXPECT_TRUE(bench.Controls().IsEnabled(kOneKeyButton));
  EXPECT_FALSE(bench.window->Rotation().OneKeyTestRunning());
  EXPECT_TRUE(bench.SentLines().isEmpty());
}

// The servo, and the values the test's own frames carry, are fixed when it
// starts: another servo selected and a field made unreadable mid-test once
// split the test over two servos and stopped its safety frames.
TEST(OneKeyTest, KeepsToItsServoWhenTheSelectionChangesAndAFieldGoesBadMidTest) {
  BenchWindow bench;
  bench.Connect("[servo 1]\nstream_rate_hz = 500\n[servo 2]\n");
  bench.window->Timers().KillTimer(kLogTimer);  // every frame stays in the log for this test
  SelectServo(bench, 1, "V1.0.2 bench servo 1");
  bench.SentLines();
  Click(bench, kOneKeyButton);
  EXPECT_FALSE(bench.Controls().IsEnabled(kServoId)) << "box 1011 is not for changing during the test";
  EXPECT_FALSE(bench.Controls().IsEnabled(kAnglePrintButton));
  LoopWatch watch;
  ASSERT_TRUE(watch.Until([&] { return bench.window->Rotation().CurrentStep() >= 2; }));
  SelectServo(bench, 2, "V1.0.2 bench servo 2");
  bench.Controls().SetText(kScriptIntervalEdit, "0");  // outside 1..1000
  ASSERT_TRUE(WaitForTestEnd(bench));
  const QStringList sent = bench.SentLines();
  for (const QString& line : sent) EXPECT_TRUE(line.startsWith("00 01:")) << line.toStdString();
  EXPECT_EQ(sent.count("00 01:ee 00 00 "), 1) << sent.join('|').toStdString();
  EXPECT_EQ(sent.count("00 01:4f 00 00 "), 2) << "both locks are read back";
  EXPECT_EQ(bench.window->Motion(), MotionDirection::Stopped);
  EXPECT_FALSE(bench.window->Session().StreamOn());
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), kStreamOff);
  EXPECT_EQ(Verdicts(bench)[4], 1);
  const QStringList report = ReportLines(bench);
  ASSERT_EQ(report.size(), 2);
  EXPECT_EQ(report[1].split(',')[1], "1") << "the report line is the tested servo's";
  EXPECT_TRUE(bench.Controls().IsEnabled(kServoId));
}

TEST(OneKeyTest, StopAllCancelsTheTestWhichSendsOnlyItsStops) {
  BenchWindow bench;
  bench.Connect();
  bench.window->Timers().KillTimer(kLogTimer);
  bench.Controls().As<QComboBox>(kServoId)->setEditText("1");
  Click(bench, kOneKeyButton);
  // Once the unit has told its identity, the test sets it turning.
  QEventLoop loop;
  QTimer look;
  look.callOnTimeout([&] {
    if (bench.window->Session().Turning()) loop.quit();
  });
  look.start(1);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(bench.window->Session().Turning());
  bench.SentLines();
  bench.window->StopAllServos();
  const QStringList stops = {"00 01:a6 00 ", "00 01:a6 00 00 ", "00 01:ee 00 00 "};
  const QStringList sentByStop = bench.SentLines();
  EXPECT_EQ(sentByStop, stops + stops + QStringList{"00 00:ee 00 00 "}) << sentByStop.join("|").toStdString()
      << "the test's own stops, then those of every listed servo (the identity answer listed the unit), "
         "then the stream off to every servo";
  EXPECT_FALSE(bench.window->SequenceRunning());
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "一键测试已取消");
  EXPECT_TRUE(bench.Controls().IsEnabled(kOneKeyButton));
  EXPECT_TRUE(bench.Controls().IsEnabled(kServoId));
  QTest::qWait(300);  // where the test would have gone on
  EXPECT_TRUE(bench.SentLines().isEmpty());
  const QStringList report = ReportLines(bench);
  ASSERT_EQ(report.size(), 2);
  EXPECT_TRUE(report[1].contains(",cancelled,")) << report[1].toStdString();
}

// The click returns before the servo has settled, and the window goes on
// turning its event loop until the angle is read; the gaps it measures are
// a figure for bench/, not a bound a loaded machine could keep.
TEST(LockTestWindow, ReturnsAtOnceAndTheWindowTurnsWhileTheServoSettles) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().As<QComboBox>(kServoId)->setEditText("1");
  bench.SentLines();
  Click(bench, kLockPlusButton);
  EXPECT_TRUE(bench.window->SequenceRunning());
  EXPECT_EQ(bench.SentLines(), QStringList{"00 01:a1 00 01 e8 09 "});
  for (int id : {kServoId, kOneKeyButton, kLockPlusButton, 1005}) EXPECT_FALSE(bench.Controls().IsEnabled(id)) << id;
  LoopWatch watch;
  ASSERT_TRUE(watch.Until([&] { return !bench.window->SequenceRunning(); }));
  EXPECT_GE(watch.turns, 10) << "the event loop turned while the servo settled";
  std::cout << "longest event-loop gap during the lock test: " << watch.longestGapMs << " ms\n";
  EXPECT_EQ(bench.window->GetLabelState(1066), 1);
  for (int id : {kServoId, kOneKeyButton, kLockPlusButton, 1005}) EXPECT_TRUE(bench.Controls().IsEnabled(id)) << id;
}

TEST(ExpectedChecks, FollowTheSelectedServoAndTheEdits) {
  BenchWindow bench;
  bench.Connect();
  SelectServo(bench, 1, "V1.0.2 bench servo 1");
  ASSERT_EQ(bench.Controls().Text(1017), "V1.0.2 bench servo 1");
  auto* expectedId = bench.Controls().As<QLineEdit>(kExpectedIdEdit);
  auto* expectedVersion = bench.Controls().As<QLineEdit>(kExpectedVersionEdit);
  expectedId->setText("1");
  EXPECT_EQ(bench.window->GetLabelState(1071), 1);
  EXPECT_EQ(bench.Controls().Text(1071), "期望ID:");
  expectedVersion->setText("  V1.0.2 BENCH SERVO 1 ");
  EXPECT_EQ(bench.window->GetLabelState(1072), 1);
  EXPECT_EQ(bench.Controls().Text(1072), "期望软件版本:");
  SelectServo(bench, 2, "V1.0.2 bench servo 2");
  EXPECT_EQ(bench.window->GetLabelState(1071), 2);
  EXPECT_EQ(bench.window->GetLabelState(1072), 2);
  SelectServo(bench, 1, "V1.0.2 bench servo 1");
  EXPECT_EQ(bench.window->GetLabelState(1071), 1);
  EXPECT_EQ(bench.window->GetLabelState(1072), 1);
  // A value the fields cannot take checks nothing: red, not the last green.
  expectedId->setText("300");
  EXPECT_EQ(bench.window->GetLabelState(1071), 2);
  EXPECT_FALSE(bench.messages.texts.isEmpty());
}

}  // namespace
}  // namespace vornix
