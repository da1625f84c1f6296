// The servo operations of the main window, end to end on the simulated bench.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <mutex>
#include <optional>
#include <vector>

#include "app/response_state.h"
#include "servo/commands.h"
#include "servo/replies.h"
#include "tests/support/bench_window.h"

namespace vornix {
namespace {

using namespace main_ids;

constexpr int kStatusLabel = 1008;
constexpr int kVersionEdit = 1017;
constexpr int kNewIdEdit = 1015;
constexpr int kAnglePrintButton = 1019;

TEST(ServoOperations, ScanListsTheBenchServosWithTheirIdentities) {
  BenchWindow bench;
  bench.Connect();
  EXPECT_FALSE(bench.Controls().Widget(kBenchNotice)->isHidden()) << "the window says the bench answers";
  bench.SentLines();
  bench.window->ScanDevices();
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

TEST(ServoOperations, EmptyBusQueriesEveryIdAndSaysNothingWasFound) {
  BenchWindow bench;
  bench.Connect("[servo 9]\nsilent = yes\n");
  bench.SentLines();
  bench.window->ScanDevices();
  EXPECT_EQ(bench.window->Members().infoText, "未找到设备！\r\n");
  EXPECT_TRUE(bench.ListedServos().isEmpty());
  const QStringList sent = bench.SentLines();
  ASSERT_EQ(sent.size(), 256);
  for (int id = 1; id <= 255; ++id) EXPECT_EQ(sent[id - 1], QString::asprintf("00 %02x:f0 ", id));
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
}

TEST(ServoOperations, IdChangeMovesTheServoAndTheNextScanListsIt) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "2");
  bench.Controls().SetText(kNewIdEdit, "9");
  bench.window->ChangeServoId();
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "ID已修改！");
  EXPECT_EQ(bench.ListedServos(), (QStringList{"1", "3", "9"}));
  EXPECT_TRUE(bench.messages.texts.isEmpty());
}

TEST(ServoOperations, IdChangeWithoutAnAnswerFails) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "5");  // nobody has ID 5
  bench.Controls().SetText(kNewIdEdit, "6");
  bench.SentLines();
  bench.window->ChangeServoId();
  const QStringList sent = bench.SentLines();
  ASSERT_GE(sent.size(), 2);
  EXPECT_EQ(sent[0], "00 05:e9 06 ");
  EXPECT_EQ(sent[1], "00 05:e9 06 00 00 00 00 ") << "the confirmation still goes out, with zeros";
  // The scan at the end refreshes the box; the failure text was shown before it.
  EXPECT_NE(bench.Controls().Text(kStatusLabel), "ID已修改！");
  EXPECT_EQ(bench.ListedServos(), (QStringList{"1", "2", "3"}));
}

// The new ID's low byte reaches every servo's ID field: 0 is broadcast and 255
// is no servo, so nothing outside 1..254 may be sent (-256 and 256 are 0 in
// the low byte, -1 is 255).
TEST(ServoOperations, IdChangeRefusesIdsThatAreNotOneTo254) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "1");
  for (const char* newId : {"0", "255", "256", "-1", "-256", "1000"}) {
    bench.messages.texts.clear();
    bench.SentLines();
    bench.Controls().SetText(kNewIdEdit, newId);
    bench.window->ChangeServoId();
    EXPECT_EQ(bench.messages.texts, QStringList{"数据不合理！！"}) << newId;
    EXPECT_TRUE(bench.SentLines().isEmpty()) << newId;
  }
}

TEST(ServoOperations, SaveFactorySendsTheCodeTheServoHandedOut) {
  BenchWindow bench;
  bench.Connect("[servo 4]\nfactory_code = c3 81 7e 24\n");
  bench.Controls().SetText(kServoId, "4");
  bench.SentLines();
  bench.window->RunFactoryOperation(FactoryOperation::Save);
  const QStringList sent = bench.SentLines();
  ASSERT_GE(sent.size(), 3);
  EXPECT_EQ(sent.mid(0, 3), (QStringList{"00 04:83 01 ", "00 04:ea ", "00 04:ea c3 81 7e 24 01 "}));
  EXPECT_EQ(sent.size(), 3 + 256) << "a scan follows a success";
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "已保存出厂！");
  EXPECT_EQ(bench.ListedServos(), QStringList{"4"});
}

TEST(ServoOperations, RestoreReturnsTheServoToItsFactoryId) {
  BenchWindow bench;
  bench.Connect("[servo 7]\nfactory_id = 1\n");
  bench.Controls().SetText(kServoId, "7");
  bench.window->RunFactoryOperation(FactoryOperation::Restore);
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "已恢复出厂！");
  EXPECT_EQ(bench.ListedServos(), QStringList{"1"});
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

TEST(ServoOperations, RestoreCountsAHandedOutCodeAsSuccess) {
  BenchWindow bench;
  CodeOnlyProvider codeOnly;
  bench.provider = &codeOnly;
  bench.Connect({}, "code-only");
  bench.Controls().SetText(kServoId, "6");
  bench.SentLines();
  bench.window->RunFactoryOperation(FactoryOperation::Restore);
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "已恢复出厂！");
  const QStringList sent = bench.SentLines();
  ASSERT_GE(sent.size(), 3);
  EXPECT_EQ(sent[2], "00 06:ea 11 22 33 44 ");
  EXPECT_EQ(sent.size(), 3 + 256) << "a scan follows";
}

TEST(ServoOperations, FactoryOperationWithoutAnswersFails) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "5");
  bench.SentLines();
  bench.window->RunFactoryOperation(FactoryOperation::Restore);
  EXPECT_EQ(bench.Controls().Text(kStatusLabel), "恢复出厂失败！");
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 05:83 01 ", "00 05:ea ", "00 05:ea 00 00 00 00 "}))
      << "no scan follows; the restore carries zeros when no code was ever seen";
}

TEST(ServoOperations, AnglePrintingTwiceSendsStartThenStop) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "2");
  bench.SentLines();
  bench.window->ToggleAnglePrint();
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), "停止角度打印");
  EXPECT_TRUE(bench.window->Responses().anglePrinting);
  bench.window->ToggleAnglePrint();
  EXPECT_EQ(bench.Controls().Text(kAnglePrintButton), "开始角度打印");
  EXPECT_FALSE(bench.window->Responses().anglePrinting);
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 02:ee 02 00 ", "00 02:ee 00 00 "}));
  // With "仅plotjuggler" both go to every servo and the flag stays clear.
  bench.Controls().SetChecked(1087, true);
  bench.window->ToggleAnglePrint();
  EXPECT_FALSE(bench.window->Responses().anglePrinting);
  bench.window->ToggleAnglePrint();
  EXPECT_EQ(bench.SentLines(), (QStringList{"00 00:ee 02 00 ", "00 00:ee 00 00 "}));
}

// Asks the servo for its angle and returns the 12-bit position it reports.
std::optional<int> QueryPosition(BenchWindow& bench, int servo) {
  bench.bus.Receive().DiscardUnread();
  bench.bus.SendFrame(AngleQuery(servo));
  for (int i = 0; i < 100; ++i) {
    QThread::msleep(2);
    FrameRecord frame;
    while (bench.bus.Receive().TakeOldest(frame))
      if (auto angle = AngleReply(frame)) return (*angle % 4096 + 4096) % 4096;
  }
  return std::nullopt;
}

TEST(ServoOperations, MotionCommandsTurnTheServoTheCommandedWay) {
  BenchWindow bench;
  bench.Connect();
  bench.Controls().SetText(kServoId, "1");
  bench.SentLines();
  const auto turnedBy = [&](MotionDirection direction) {
    const std::optional<int> before = QueryPosition(bench, 1);
    bench.window->SendMotion(direction);
    QThread::msleep(120);
    bench.window->SendMotion(MotionDirection::Stopped);
    QThread::msleep(60);
    const std::optional<int> after = QueryPosition(bench, 1);
    EXPECT_TRUE(before && after);
    return ((after.value_or(0) - before.value_or(0)) % 4096 + 4096) % 4096;
  };
  const int forward = turnedBy(MotionDirection::Forward);
  EXPECT_GT(forward, 100);
  EXPECT_LT(forward, 2048) << "forward counts up";
  const int reverse = turnedBy(MotionDirection::Reverse);
  EXPECT_GT(reverse, 2048) << "reverse counts down";
  EXPECT_LT(reverse, 4096 - 100);
  const QStringList sent = bench.SentLines();
  EXPECT_TRUE(sent.contains("00 01:a6 f4 01 "));
  EXPECT_TRUE(sent.contains("00 01:a6 0c fe "));
  const qsizetype stop = sent.indexOf("00 01:a6 00 ");
  ASSERT_GE(stop, 0);
  EXPECT_EQ(sent[stop + 1], "00 01:a6 00 00 ") << "stop sends its two frames back to back";
  EXPECT_EQ(bench.window->Motion(), MotionDirection::Stopped);
}

}  // namespace
}  // namespace vornix
