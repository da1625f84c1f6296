// The MIT test dialog and the quadruped joint dialog, opened on a main window
// connected to the simulated bench: what they send, show and keep.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/response_state.h"
#include "dialogs/dog_set_angle.h"
#include "dialogs/mit_test_dialog.h"
#include "dialogs/profile_file.h"
#include "ops/op_texts.h"
#include "tests/support/bench_window.h"
#include "tests/support/shared_bench.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace vornix {
namespace {

using main_ids::kAnglePrintButton;
constexpr int kCommandText = 1105;
const QString kExitLine = QStringLiteral("00 01:ff ff ff ff ff ff ff fd ");

struct Dialogs : testing::Test {
  void SetUp() override {
    window.provider = &bench;
    window.Connect();
    Main().SetText(main_ids::kServoId, QStringLiteral("1"));  // the handlers read the servo from the box
    window.window->Members().selectedServoId = 1;
    window.SentLines();
  }
  ControlTable& Main() { return window.Controls(); }
  void Click(ControlTable& controls, int id) { controls.As<QAbstractButton>(id)->click(); }
  // The frames the bench received since the last call, as "<S>" lines read: a
  // window whose event loop runs moves its log into the log view.
  QStringList BenchLines() {
    QStringList lines;
    for (const auto& r : bench.History()) {
      QString line = QString::asprintf("%02x %02x:", r.frame.id[1], r.frame.id[0]);
      for (int i = 0; i < r.frame.length; ++i) line += QString::asprintf("%02x ", r.frame.data[i]);
      lines << line;
    }
    bench.ClearHistory();
    return lines;
  }
  QString Key(const QString& path, int index) {
    return ProfileFile(path).GetString(QStringLiteral("EditContent"), QStringLiteral("Edit%1").arg(index), 260);
  }

  SharedBench bench{""};
  BenchWindow window;
};

// Runs `inside` on the dialog the button opens, while it is modal, then closes it with its close box.
template <typename Dialog>
Dialog* OpenFromButton(ControlTable& main, int button, const std::function<void(Dialog&)>& inside) {
  Dialog* seen = nullptr;
  QTimer::singleShot(0, [&] {
    seen = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (seen) inside(*seen);
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  main.As<QAbstractButton>(button)->click();
  return seen;
}

TEST_F(Dialogs, MitButtonOpensTheModalDialogWhichStopsAnglePrinting) {
  Click(Main(), kAnglePrintButton);
  ASSERT_EQ(Main().Text(kAnglePrintButton), "停止角度打印");
  BenchLines();
  QStringList sentWhileOpen;
  const bool opened = OpenFromButton<CDialogMitTest>(Main(), 1109, [&](CDialogMitTest& d) {
    EXPECT_EQ(d.windowTitle(), "MIT协议测试");
    EXPECT_TRUE(d.isModal());
    sentWhileOpen = BenchLines();
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(sentWhileOpen, QStringList{"00 01:ee 00 00 "}) << "the status stream is switched off";
  EXPECT_EQ(Main().Text(kAnglePrintButton), "开始角度打印");
  EXPECT_FALSE(window.window->Session().StreamDecoded());
  EXPECT_EQ(BenchLines(), QStringList{kExitLine}) << "the close box takes the servo out of motor mode";
}

TEST_F(Dialogs, MitButtonsSendTheirFramesAndShowThem) {
  CDialogMitTest d(window.window->DialogHost(), window.window.get());
  ControlTable& c = d.Controls();
  window.SentLines();
  Click(c, 1089);
  EXPECT_EQ(window.SentLines(), QStringList{"00 01:7f ff 7f f0 00 00 07 ff "});
  EXPECT_EQ(c.Text(kCommandText), "7f ff 7f f0 00 00 07 ff");
  EXPECT_EQ(c.Text(1090), "-12.5664") << "six significant digits";
  Click(c, 1087);
  EXPECT_EQ(window.SentLines(), QStringList{"00 01:ff ff ff ff ff ff ff fc "});
  EXPECT_TRUE(bench.InMitMode(1));
  Click(c, 1088);
  EXPECT_EQ(window.SentLines(), QStringList{kExitLine});
  EXPECT_FALSE(bench.InMitMode(1));
  c.SetText(1107, "3.14159");
  Click(c, 1108);
  EXPECT_EQ(window.SentLines(), QStringList{"00 01:ff ff ff ff ff ff 3f ff "});
  c.SetText(1107, "-3.14159");
  Click(c, 1086);
  EXPECT_EQ(window.SentLines(), QStringList{"00 01:ff ff ff ff ff 01 c0 fe "});
  EXPECT_EQ(c.Text(kCommandText), "ff ff ff ff ff 01 c0 fe");
}

TEST_F(Dialogs, MotionNormalizesTheChannelsAndShowsTheClampedTargets) {
  CDialogMitTest d(window.window->DialogHost(), window.window.get());
  ControlTable& c = d.Controls();
  c.SetText(1090, "5");
  c.SetText(1091, "1");
  Click(c, 1089);
  EXPECT_EQ(c.Text(1091), "6");
  EXPECT_EQ(c.Text(1092), "5");
  c.SetText(1090, "-12.56637");
  c.SetText(1091, "12.56637");
  c.SetText(1092, "10");
  window.SentLines();
  Click(c, 1089);
  EXPECT_EQ(c.Text(1092), "6.28319") << "the 2PI limit";
  const QStringList sent = window.SentLines();
  c.SetText(1092, "6.2831853");
  Click(c, 1089);
  EXPECT_EQ(window.SentLines(), sent) << "encoded as 6.2831853";
}

TEST_F(Dialogs, ValuesThatAreNotFiniteOrTooLargeSendNothing) {
  CDialogMitTest d(window.window->DialogHost(), window.window.get());
  ControlTable& c = d.Controls();
  window.SentLines();
  for (const char* bad : {"nan", "inf", "-inf", "1e999", "1e39", "abc", ""}) {
    c.SetText(1095, bad);
    Click(c, 1089);
    EXPECT_TRUE(window.SentLines().isEmpty()) << bad;
    EXPECT_EQ(window.messages.texts.value(window.messages.texts.size() - 1), "请输入一个数。") << bad;
    EXPECT_EQ(d.Fields().channels[1].target, 0.0f) << "the fields are as they were: " << bad;
  }
  c.SetText(1095, "0");
  c.SetText(1107, "1e13");
  Click(c, 1108);
  EXPECT_TRUE(window.SentLines().isEmpty()) << "a position beyond what a code can tell";
  EXPECT_EQ(window.messages.texts.last(), QString::fromUtf8(op_texts::kValueCannotBeEncoded));
}

TEST_F(Dialogs, MitSettingsAreWrittenOnlyByTheCloseBox) {
  {
    CDialogMitTest d(window.window->DialogHost(), window.window.get());
    d.Controls().SetText(1092, "1.5");
    d.Controls().SetText(1117, "0.25");
    d.show();
    Click(d.Controls(), 1);  // "退出测试"
    EXPECT_FALSE(QFile::exists(d.SettingsPath()));
    EXPECT_EQ(window.SentLines(), (QStringList{"00 01:ee 00 00 ", kExitLine}));
  }
  {
    CDialogMitTest d(window.window->DialogHost(), window.window.get());
    d.show();
    QTest::keyClick(d.Controls().Widget(1092), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible()) << "Escape ends the dialog";
    EXPECT_FALSE(QFile::exists(d.SettingsPath()));
    EXPECT_EQ(window.SentLines(), (QStringList{"00 01:ee 00 00 ", kExitLine})) << "Escape sends MitExitMotor";
  }
  QString path;
  {
    CDialogMitTest d(window.window->DialogHost(), window.window.get());
    d.Controls().SetText(1092, "1.5");
    d.Controls().SetText(1117, "0.25");
    d.show();
    d.close();
    path = d.SettingsPath();
  }
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(Key(path, 0), "1.5");
  EXPECT_EQ(Key(path, 5), "-12.5664");
  EXPECT_EQ(Key(path, 18), "0.25");
  EXPECT_FALSE(Key(path, 17).isEmpty()) << "all nineteen keys";
  CDialogMitTest again(window.window->DialogHost(), window.window.get());
  EXPECT_EQ(again.Controls().Text(1092), "1.5") << "restored when the dialog opens";
  EXPECT_EQ(again.Controls().Text(1117), "0.25");
}

TEST_F(Dialogs, SineRunShowsItsFieldsAndEndsByItself) {
  CDialogMitTest d(window.window->DialogHost(), window.window.get());
  ControlTable& c = d.Controls();
  c.SetText(1117, "5");
  c.SetText(1017, "1");
  BenchLines();
  Click(c, 1083);
  EXPECT_TRUE(d.SineRunning());
  Click(c, 1083);  // a second click while it runs does nothing
  QTRY_VERIFY_WITH_TIMEOUT(!d.SineRunning(), 60000);
  // The run has handed its last frames to the link; the bench may take them a moment later.
  QTRY_VERIFY_WITH_TIMEOUT(bench.History().size() >= 3 + 50 + 11, 60000);
  const QStringList sent = BenchLines();
  ASSERT_EQ(sent.size(), 3 + 50 + 11);
  EXPECT_EQ(sent[0], kExitLine);
  // Its updates are queued to the dialog: the last frame's is shown in the
  // end. The ramp's last frames can share their bytes while their targets
  // still differ, so the wait is for the last frame's text and its target.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return c.Text(kCommandText) + " " == sent.last().mid(6) && c.Text(1095) == "0"; }, 60000))
      << c.Text(kCommandText).toStdString() << " / velocity target " << c.Text(1095).toStdString()
      << ": the velocity target ends at 0";
  EXPECT_EQ(c.Text(1117), "3.14") << "the stop angle clamped into the range and shown";
}

TEST_F(Dialogs, FeedForwardBoxClickedDuringARunShapesTheStepsThatFollow) {
  CDialogMitTest d(window.window->DialogHost(), window.window.get());
  ControlTable& c = d.Controls();
  c.SetText(1017, "10");  // 1.6 s of steps: the click lands well before the last one
  BenchLines();
  Click(c, 1083);
  // Exit, forced position, enter and ten steps without feed-forward.
  QTRY_VERIFY_WITH_TIMEOUT(bench.History().size() >= 13, 60000);
  c.As<QCheckBox>(1110)->click();  // "速度前馈"
  QTRY_VERIFY_WITH_TIMEOUT(!d.SineRunning(), 60000);
  QTRY_VERIFY_WITH_TIMEOUT(bench.History().size() >= 3 + 200 + 11, 60000);
  const QStringList sent = BenchLines();
  ASSERT_EQ(sent.size(), 3 + 200 + 11);
  // KD is data byte 5 and the high nibble of byte 6: 0 without, 163 (0a 3x) with feed-forward.
  EXPECT_EQ(sent[3].mid(6 + 15, 4), "00 0") << sent[3].toStdString();
  EXPECT_EQ(sent[3 + 199].mid(6 + 15, 4), "0a 3") << sent[3 + 199].toStdString();
}

TEST_F(Dialogs, ClosingDuringASineRunStopsItThenLeavesMotorMode) {
  auto d = std::make_unique<CDialogMitTest>(window.window->DialogHost(), window.window.get());
  // Open as the close box needs, but never painted: Qt's painting threads are
  // not the subject here and Qt's own locks are invisible to ThreadSanitizer.
  d->setUpdatesEnabled(false);
  d->show();
  d->Controls().SetText(1017, "100000");  // a step sleep far longer than the test
  BenchLines();
  Click(d->Controls(), 1083);
  // Exit, forced position, enter, the first step: then the run sleeps.
  QTRY_VERIFY_WITH_TIMEOUT(bench.History().size() >= 4, 60000);
  EXPECT_TRUE(bench.InMitMode(1));
  BenchLines();
  d->close();
  EXPECT_FALSE(d->SineRunning());
  EXPECT_EQ(BenchLines(), QStringList{kExitLine}) << "nothing more from the run, then MitExitMotor";
  EXPECT_FALSE(bench.InMitMode(1));
  d.reset();
  QTest::qWait(20);  // nothing queued may reach the dialog that is gone
}

TEST_F(Dialogs, JointButtonOpensTheDialogWhichStopsAnglePrinting) {
  Click(Main(), kAnglePrintButton);
  BenchLines();
  const bool opened = OpenFromButton<DogSetAngle>(Main(), 1118, [&](DogSetAngle& d) {
    EXPECT_EQ(d.windowTitle(), "狗关节设置");
    EXPECT_TRUE(d.isModal());
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(BenchLines(), QStringList{"00 01:ee 00 00 "}) << "no frame on closing";
  EXPECT_EQ(Main().Text(kAnglePrintButton), "开始角度打印");
}

TEST_F(Dialogs, JointLegsSendTheirAngles) {
  DogSetAngle d(window.window->DialogHost(), window.window.get());
  ControlTable& c = d.Controls();
  window.SentLines();
  bench.ClearHistory();
  Click(c, 1121);  // "左前"
  EXPECT_EQ(window.SentLines(),
            (QStringList{"00 00:ff ff ff ff ff ff ff fd ", "00 01:43 55 05 ", "00 02:43 00 00 ", "00 03:43 11 71 "}));
  const auto history = bench.History();
  ASSERT_EQ(history.size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_GE(history[i].atUs - history[i - 1].atUs, 9'500);
  Click(c, 1130);  // "右后"
  EXPECT_EQ(window.SentLines(),
            (QStringList{"00 00:ff ff ff ff ff ff ff fd ", "00 01:43 55 05 ", "00 02:43 00 c0 ", "00 03:43 ef 8e "}));
  c.As<QCheckBox>(1131)->click();
  EXPECT_TRUE(d.Radians());
  c.SetText(1119, "3.14159");
  c.SetText(1017, "1");
  c.SetText(1120, "0");
  Click(c, 1121);
  EXPECT_EQ(window.SentLines().mid(1), (QStringList{"00 01:43 ff 3f ", "00 02:43 5f 14 ", "00 03:43 00 00 "}));
  c.SetText(1018, "1e30");
  Click(c, 1124);
  EXPECT_TRUE(window.SentLines().isEmpty()) << "an angle without a code sends nothing, not even the exit frame";
  EXPECT_EQ(window.messages.texts.last(), QString::fromUtf8(op_texts::kValueCannotBeEncoded));
  c.SetText(1018, "nan");
  Click(c, 1124);
  EXPECT_TRUE(window.SentLines().isEmpty());
}

TEST_F(Dialogs, JointSettingsAreWrittenOnlyByTheCloseBox) {
  QString path;
  {
    DogSetAngle d(window.window->DialogHost(), window.window.get());
    d.show();
    d.Controls().SetText(1129, "-90");
    QTest::keyClick(d.Controls().Widget(1129), Qt::Key_Escape);
    path = d.SettingsPath();
    EXPECT_FALSE(QFile::exists(path));
  }
  {
    DogSetAngle d(window.window->DialogHost(), window.window.get());
    d.show();
    d.Controls().SetText(1129, "-90");
    d.close();
  }
  EXPECT_EQ(Key(path, 0), "15");
  EXPECT_EQ(Key(path, 11), "-90");
  DogSetAngle again(window.window->DialogHost(), window.window.get());
  EXPECT_EQ(again.Controls().Text(1129), "-90");
  EXPECT_FALSE(again.Radians());
}

}  // namespace
}  // namespace vornix
