// The firmware upgrade from the main window, end to end on the simulated bench:
// one servo and batches over both protocols, failures, release and close.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "app/label_state.h"
#include "app/response_state.h"
#include "dialogs/file_chooser.h"
#include "tests/support/bench_window.h"
#include "tests/support/main_window_fields.h"
#include "tests/support/shared_bench.h"
#include "upgrade/upgrade_transfer.h"

namespace vornix {
namespace {

using namespace main_ids;

struct UpgradeBench {
  // `servos` in the bench file's words; register frames need a CAN FD link ("PCAN" or "USB-CANFD").
  explicit UpgradeBench(const std::string& servos, bool registerFrames = false, const QString& kind = "PCAN")
      : shared("[bench]\n" + servos) {
    bench.provider = &shared;
    bench.adapterKind = kind;
    bench.canFd = true;
    bench.Connect({}, QStringLiteral("bench"));
    if (!registerFrames) return;
    bench.window->OnOptionToggled(kKwCanFd);
    // Only to shorten the 2 s pause after step 4: blocks still answer well inside their limits.
    bench.window->Upgrade().SetClock(OpClock(10));
  }
  // A firmware file of `size` bytes; the image the servo must end up with is it padded with 0xFF.
  std::vector<uint8_t> UseFirmware(int size) {
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i) bytes[i] = char(i * 17 + i / 97);
    QFile file(bench.folder.filePath("firmware.bin"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    bench.Controls().SetText(kFilePath, file.fileName());
    std::vector<uint8_t> padded(bytes.begin(), bytes.end());
    padded.resize((size + 2047) / 2048 * 2048, 0xFF);
    return padded;
  }
  // As a scan lists them: in the session's roster, shown in box 1011.
  void ListServos(const std::vector<int>& ids) {
    bench.Controls().As<QComboBox>(kServoId)->clear();
    ServoRoster& roster = bench.window->Session().Roster();
    roster.Clear();
    for (int id : ids) roster.AddServo(id);
    bench.Controls().As<QComboBox>(kServoId)->setCurrentIndex(0);
  }
  // The transfers, the closing pause and the scan after it.
  bool UpgradeRunning() {
    return bench.window->Timers().IsRunning(kUpgradeMonitorTimer) || bench.window->SequenceRunning();
  }
  // Lets the window run until the monitor has closed the run (or `ms` passed).
  bool WaitForEnd(int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (UpgradeRunning() && t.elapsed() < ms) QTest::qWait(5);
    return !UpgradeRunning();
  }
  QString Status() { return bench.Controls().Text(kStatusLabel); }
  QString Info() { return bench.window->Members().infoText; }

  SharedBench shared;
  BenchWindow bench;
};

// The servo takes data frames of at most 48 bytes: a length CAN FD carries as it is.
TEST(UpgradeWindow, CommandFramesUpgradeTheSelectedServo) {
  UpgradeBench u("[servo 3]\nchunk_limit = 48\n");
  const std::vector<uint8_t> padded = u.UseFirmware(5000);
  u.bench.Controls().SetText(kServoId, "3");
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  EXPECT_FALSE(u.bench.Controls().IsEnabled(kUpgradeButton)) << "disabled while the transfer runs";
  EXPECT_EQ(u.bench.window->Timers().Period(kUpgradeMonitorTimer), 10);
  EXPECT_EQ(u.Status(), "开始升级！");
  int lastProgress = 0, progressSteps = 0;
  auto* bar = u.bench.Controls().As<QProgressBar>(kProgress);
  QElapsedTimer t;
  t.start();
  while (u.UpgradeRunning() && t.elapsed() < 120000) {
    QTest::qWait(2);
    if (bar->value() != lastProgress) ++progressSteps, lastProgress = bar->value();
  }
  ASSERT_FALSE(u.UpgradeRunning());
  EXPECT_GE(progressSteps, 2) << "the bar moves during the transfer";
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(u.Status(), "ID:03 升级成功！");
  EXPECT_EQ(u.bench.window->GetLabelState(kStatusLabel), 1);
  EXPECT_TRUE(u.Info().startsWith("ID:03 升级成功！\r\n升级操作完成\r\n")) << u.Info().toStdString();
  EXPECT_TRUE(u.Info().contains("00 03:f0 ")) << "the closing scan lists the servo";
  EXPECT_TRUE(u.bench.Controls().IsEnabled(kUpgradeButton));
  EXPECT_EQ(u.shared.ReceivedImage(3, false), padded);
  EXPECT_TRUE(u.bench.messages.texts.isEmpty());
}

// The batch walks the listed servos. Fault pinned: an entry whose
// preparation fails used to be reported with the previous servo's outcome, a
// success for a servo that was never upgraded.
TEST(UpgradeWindow, BatchReportsEachEntryOnItsOwnLineUpTo254) {
  UpgradeBench u("[servo 3]\n[servo 7]\nwrong_verify_crc = yes\n[servo 9]\n");
  const std::vector<uint8_t> padded = u.UseFirmware(3000);
  u.ListServos({3, 0, 7, 254, 9});
  u.bench.window->OnOptionToggled(kAll);
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  ASSERT_TRUE(u.WaitForEnd());
  EXPECT_TRUE(u.Info().startsWith("ID:03 升级成功！\r\nID:00 设备号错误！\r\nID:07 CRC校验错！\r\n升级操作完成\r\n"))
      << u.Info().toStdString();
  EXPECT_EQ(u.bench.messages.texts, QStringList{"设备号错误！"});
  EXPECT_EQ(u.Status(), "ID:07 CRC校验错！");
  EXPECT_EQ(u.bench.window->GetLabelState(kStatusLabel), 2);
  EXPECT_EQ(u.shared.ReceivedImage(3, false), padded);
  EXPECT_TRUE(u.shared.ReceivedImage(9, false).empty()) << "the batch ended at 254";
}

// The batch's servos are fixed when it starts: what box 1011 lists later
// (an edit, a stray identity reply) changes neither its servos nor their order.
TEST(UpgradeWindow, BatchServosAreTheListedOnesAtItsStart) {
  UpgradeBench u("[servo 3]\n[servo 7]\n[servo 9]\n");
  const std::vector<uint8_t> padded = u.UseFirmware(4096);
  u.ListServos({3, 7});
  u.bench.window->OnOptionToggled(kAll);
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  EXPECT_FALSE(u.bench.Controls().IsEnabled(kServoId)) << "the servo box waits for the batch";
  auto* box = u.bench.Controls().As<QComboBox>(kServoId);
  box->clear();
  box->addItems({"9", "3"});
  ASSERT_TRUE(u.WaitForEnd());
  EXPECT_TRUE(u.Info().startsWith("ID:03 升级成功！\r\nID:07 升级成功！\r\n升级操作完成\r\n")) << u.Info().toStdString();
  EXPECT_EQ(u.shared.ReceivedImage(7, false), padded);
  EXPECT_TRUE(u.shared.ReceivedImage(9, false).empty());
  EXPECT_TRUE(u.bench.Controls().IsEnabled(kServoId));
}

// "同时升级" beside "全部": every listed servo at once. While they run, the
// info box has a line of progress for each running servo and the bar the
// batch's; each servo's line comes as it ends, then the batch's end and the scan.
TEST(UpgradeWindow, AllAtOnceUpgradesEveryListedServoTogether) {
  UpgradeBench u("[servo 3]\n[servo 7]\nwrong_verify_crc = yes\n[servo 9]\n");
  const std::vector<uint8_t> padded = u.UseFirmware(40000);
  auto* together = u.bench.Controls().As<QAbstractButton>(kAllAtOnce);
  EXPECT_EQ(together->text(), "同时升级");
  EXPECT_EQ(together->accessibleDescription(), QString::number(kAllAtOnce));
  u.ListServos({3, 7, 9});
  u.bench.window->OnOptionToggled(kAll);
  u.bench.window->OnOptionToggled(kAllAtOnce);
  EXPECT_TRUE(together->isChecked());
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  auto* bar = u.bench.Controls().As<QProgressBar>(kProgress);
  bool allShownRunning = false;
  int lastBar = bar->value();
  bool barWentBack = false;
  QElapsedTimer t;
  t.start();
  while (u.UpgradeRunning() && t.elapsed() < 120000) {
    QTest::qWait(2);
    const QString info = u.bench.Controls().Text(kInfoBox);
    if (QRegularExpression("ID:03 +\\d+%\r\nID:07 +\\d+%\r\nID:09 +\\d+%\r\n$").match(info).hasMatch())
      allShownRunning = true;
    barWentBack = barWentBack || bar->value() < lastBar;
    lastBar = bar->value();
  }
  ASSERT_FALSE(u.UpgradeRunning());
  EXPECT_TRUE(allShownRunning) << "the three servos' progress lines, all at once";
  EXPECT_FALSE(barWentBack);
  EXPECT_EQ(bar->value(), 100);
  const QStringList lines = u.Info().split("\r\n").mid(0, 4);
  EXPECT_EQ(QSet<QString>(lines.begin(), lines.begin() + 3),
            (QSet<QString>{"ID:03 升级成功！", "ID:07 CRC校验错！", "ID:09 升级成功！"}))
      << u.Info().toStdString();
  EXPECT_EQ(lines.value(3), "升级操作完成");
  EXPECT_FALSE(u.Info().contains("%")) << "no progress line stays";
  EXPECT_TRUE(u.Info().contains("00 09:f0 ")) << "the closing scan lists the servos";
  EXPECT_EQ(u.shared.ReceivedImage(3, false), padded);
  EXPECT_EQ(u.shared.ReceivedImage(9, false), padded);
  EXPECT_TRUE(u.bench.Controls().IsEnabled(kUpgradeButton));
}

TEST(UpgradeWindow, FailuresShowInRedInTheStatusLabel) {
  const struct {
    const char* faults;
    const char* status;
  } cases[] = {
      {"hardware_refusal = yes\n", "ID:05 固件硬件版本不正确！"},
      {"silent = yes\n", "ID:05 设备无响应！"},
  };
  for (const auto& c : cases) {
    UpgradeBench u(std::string("[servo 5]\n") + c.faults);
    u.UseFirmware(2048);
    u.bench.Controls().SetText(kServoId, "5");
    u.bench.window->Upgrade().SetClock(OpClock(50));  // the 10 s limit in a fifth of a second
    ASSERT_TRUE(u.bench.window->StartUpgrade());
    ASSERT_TRUE(u.WaitForEnd());
    EXPECT_EQ(u.Status(), c.status);
    EXPECT_EQ(u.bench.window->GetLabelState(kStatusLabel), 2) << c.status;
    EXPECT_TRUE(u.bench.Controls().IsEnabled(kUpgradeButton)) << c.status;
  }
}

TEST(UpgradeWindow, PreparationFailuresStartNothing) {
  UpgradeBench u("[servo 3]\n");
  u.bench.Controls().SetText(kServoId, "3");
  u.bench.Controls().SetText(kFilePath, u.bench.folder.filePath("missing.bin"));
  EXPECT_FALSE(u.bench.window->StartUpgrade());
  EXPECT_EQ(u.bench.messages.texts, QStringList{"选择的文件不存在2\n"});
  QFile empty(u.bench.folder.filePath("empty.bin"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  u.bench.Controls().SetText(kFilePath, empty.fileName());
  EXPECT_FALSE(u.bench.window->StartUpgrade());
  EXPECT_EQ(u.Status(), "文件内容为空");
  EXPECT_FALSE(u.UpgradeRunning());
  EXPECT_TRUE(u.bench.Controls().IsEnabled(kUpgradeButton));
}

TEST(UpgradeWindow, StartSwitchesAnglePrintingOff) {
  UpgradeBench u("[servo 3]\n");
  u.UseFirmware(2048);
  u.bench.Controls().SetText(kServoId, "3");
  u.bench.window->ToggleAnglePrint();
  ASSERT_TRUE(u.bench.window->Session().StreamDecoded());
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  EXPECT_FALSE(u.bench.window->Session().StreamDecoded());
  EXPECT_EQ(u.bench.Controls().Text(kAnglePrintButton), "开始角度打印");
  ASSERT_TRUE(u.WaitForEnd());
  EXPECT_EQ(u.Status(), "ID:03 升级成功！");
}

// Fault pinned: a release during a transfer killed the monitor but left the
// thread sending until its time limits, and the button stayed disabled.
TEST(UpgradeWindow, ReleaseDuringATransferEndsItAndTheNextConnectCanUpgradeAgain) {
  UpgradeBench u("[servo 3]\n");
  const std::vector<uint8_t> padded = u.UseFirmware(256 * 1024);
  u.bench.Controls().SetText(kServoId, "3");
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  QTest::qWait(60);
  ASSERT_TRUE(u.bench.window->Upgrade().Running());
  QElapsedTimer t;
  t.start();
  u.bench.window->OnRelease();
  EXPECT_LT(t.elapsed(), 5000) << "not after the transfer's 10 s limits";
  EXPECT_FALSE(u.bench.window->Upgrade().Running());
  EXPECT_FALSE(u.bench.window->Upgrade().State().success);
  EXPECT_FALSE(u.UpgradeRunning());
  EXPECT_FALSE(u.Status().contains("升级成功")) << u.Status().toStdString();
  EXPECT_NE(u.shared.ReceivedImage(3, false), padded);

  u.bench.window->OnConnect();
  ASSERT_EQ(u.bench.bus.Connected.load(), 1u);
  EXPECT_TRUE(u.bench.Controls().IsEnabled(kUpgradeButton));
  const std::vector<uint8_t> small = u.UseFirmware(4096);
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  ASSERT_TRUE(u.WaitForEnd());
  EXPECT_EQ(u.Status(), "ID:03 升级成功！");
  EXPECT_EQ(u.shared.ReceivedImage(3, false), small);
}

TEST(UpgradeWindow, ClosingTheWindowDuringATransferNeitherCrashesNorHangs) {
  UpgradeBench u("[servo 3]\n", true);
  u.UseFirmware(256 * 1024);
  u.bench.Controls().SetText(kServoId, "3");
  ASSERT_TRUE(u.bench.window->StartUpgrade());
  QTest::qWait(30);
  QElapsedTimer t;
  t.start();
  u.bench.window->close();
  EXPECT_EQ(u.bench.bus.Connected.load(), 0u);
  EXPECT_FALSE(u.bench.window->Upgrade().Running());
  u.bench.window.reset();
  EXPECT_LT(t.elapsed(), 5000) << "not after the transfer's 10 s limits";
}

struct ScriptedChooser : FileChooser {
  std::optional<QString> ChooseFileToOpen(QWidget*, const QString& suffix, const QStringList& filters) override {
    asked << suffix << filters;
    return answer;
  }
  std::optional<QString> answer;
  QStringList asked;
};

TEST(UpgradeWindow, OpenButtonPutsTheChosenPathInTheFileField) {
  ScriptedChooser chooser;
  BenchWindow bench;
  bench.files = &chooser;
  bench.Connect();
  chooser.answer = QStringLiteral("/data/fw/servo.bin");
  bench.Controls().As<QAbstractButton>(1012)->click();
  EXPECT_EQ(bench.Controls().Text(kFilePath), "/data/fw/servo.bin");
  EXPECT_EQ(chooser.asked, (QStringList{"BIN", "bin Files (*.bin)", "All Files (*)"}));
  chooser.answer.reset();  // cancelled: the field keeps its path
  bench.Controls().As<QAbstractButton>(1012)->click();
  EXPECT_EQ(bench.Controls().Text(kFilePath), "/data/fw/servo.bin");
}

}  // namespace
}  // namespace vornix
