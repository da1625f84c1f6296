// The window's side of received frames, driven as the receive thread drives
// it: FrameBus::StoreReceived stores, logs and posts WM_RX_NOTIFY.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "dialogs/control_table.h"
#include "dialogs/log_view.h"
#include "tests/support/frame_records.h"
#include "tests/support/recording_message_sink.h"
#include "tests/support/udp_receiver.h"
#include "transport/frame_bus.h"

namespace vornix {
namespace {

using namespace main_ids;

constexpr int kUpgradeButton = 1007;

// Frames are stored and events are run on the test's own thread, so a test can check the window
// both before and after it has handled a frame.
struct MainWindowRxTest : testing::Test {
  QTemporaryDir folder;
  FrameBus bus;
  RecordingMessageSink messages;
  UdpReceiver plotJuggler;
  // Declared last because its context needs the port of the receiver above. It is also destroyed
  // first, while the bus and the message sink it was given still exist.
  std::unique_ptr<CVornixPCToolsDlg> w =
      std::make_unique<CVornixPCToolsDlg>(MainWindowContext{bus, messages, folder.path(), plotJuggler.Port()});

  // Until the dispatcher has had the frame, also where its turn is paced.
  void Receive(uint32_t id, const std::vector<uint8_t>& bytes) {
    bus.StoreReceived(Frame(id, bytes));
    // Runs the notification that StoreReceived posted; a turn put off to a later event is waited
    // for below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->RxDispatchDue(); }, 60000));
  }
  ControlTable& C() { return w->Controls(); }
  LogView* View() { return C().As<LogView>(kLogView); }
  void Click(int id) { C().As<QAbstractButton>(id)->click(); }
};

// From the third byte on this is ASCII text: 31 2E 30 2E 32 reads "1.0.2", and the zero ends it.
const std::vector<uint8_t> kIdentity5 = {0xF0, 0x80, 0x31, 0x2E, 0x30, 0x2E, 0x32, 0x00};

TEST_F(MainWindowRxTest, IdentityRepliesFillTheServoListAsTheyArrive) {
  Receive(5, kIdentity5);
  auto* box = C().As<QComboBox>(kServoId);
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->itemText(0), "5");
  EXPECT_EQ(box->currentText(), "5");
  EXPECT_EQ(w->Members().selectedServoId, 5) << "the first listing selects the servo";
  EXPECT_EQ(C().Text(1017), "1.0.2");
  EXPECT_EQ(w->Members().infoText, "00 05:f0 80 31 2e 30 2e 32 00 \r\n");
  EXPECT_TRUE(C().Text(kInfoBox).startsWith("00 05:f0 80 31 2e 30 2e 32 00 "));

  // A text split over two frames: second byte 0x00 with "V2.0.1", then 0x81 with "-b" and zero
  // padding, joined to "V2.0.1-b". The one-frame text of servo 5 came with 0x80.
  Receive(7, {0xF0, 0x00, 'V', '2', '.', '0', '.', '1'});
  Receive(7, {0xF0, 0x81, '-', 'b', 0, 0, 0, 0});
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(1), "7");
  EXPECT_EQ(box->currentText(), "5") << "later servos are only listed";
  EXPECT_EQ(w->Responses().identityTexts.Text(7), "V2.0.1-b");
  // Three frames have arrived but there are two lines: the split text of servo 7 adds one, not
  // two.
  EXPECT_EQ(w->Members().infoText.count("\r\n"), 2);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(MainWindowRxTest, StatusFramesBecomePlotJugglerSeriesWhileTheDispatcherOwnsTheRing) {
  // Four 12-bit values are packed from the third byte on, low bits first. FF and the low half of
  // 0F give P = 0xFFF = 4095; the high half of 0F and 80 give V = 0x800, which is signed, so
  // -2048. FF and the low half of F7 give I = 0x7FF = 2047; the F of F7 and the last FF give F =
  // 0xFFF = 4095, unsigned.
  Receive(3, {0xEE, 0x00, 0xFF, 0x0F, 0x80, 0xFF, 0xF7, 0xFF});
  EXPECT_EQ(bus.Receive().UnreadCount(), 1) << "not connected: the ring is left alone";
  EXPECT_FALSE(plotJuggler.Receive(50));

  bus.Connected.store(1);
  ASSERT_TRUE(w->Session().Ring().Take(RingUser::Upgrade));
  C().Enable(kUpgradeButton, true);  // a button's state says nothing about the ring
  Receive(3, {0xEE, 0x00, 0xFF, 0x0F, 0x80, 0xFF, 0xF7, 0xFF});
  EXPECT_EQ(bus.Receive().UnreadCount(), 2) << "an upgrade reads the ring";
  EXPECT_FALSE(plotJuggler.Receive(50));

  w->Session().Ring().Give(RingUser::Upgrade);
  // The two frames left unread above must go first. Otherwise they could be published too, and the
  // second datagram read below would be another /info3 instead of /cmd3.
  bus.Receive().DiscardUnread();
  Receive(3, {0xEE, 0x00, 0xFF, 0x0F, 0x80, 0xFF, 0xF7, 0xFF});
  // Three 16-bit values, low byte first: E8 03 is 1000, C8 00 is 200 and 32 00 is 50.
  Receive(3, {0xA1, 0xE8, 0x03, 0xC8, 0x00, 0x32, 0x00});
  EXPECT_EQ(bus.Receive().UnreadCount(), 0);
  auto datagram = plotJuggler.Receive();
  ASSERT_TRUE(datagram);
  nlohmann::json series = nlohmann::json::from_msgpack(*datagram).flatten();
  EXPECT_EQ(series["/info3/P"], 4095.0);
  EXPECT_EQ(series["/info3/V"], -2048.0);
  EXPECT_EQ(series["/info3/I"], 2047.0);
  EXPECT_EQ(series["/info3/F"], 4095.0);
  datagram = plotJuggler.Receive();
  ASSERT_TRUE(datagram);
  series = nlohmann::json::from_msgpack(*datagram).flatten();
  EXPECT_EQ(series["/cmd3/TP"], 1000.0);
  EXPECT_EQ(series["/cmd3/TV"], 200.0);
  EXPECT_EQ(series["/cmd3/TI"], 50.0);
  bus.Connected.store(0);
}

TEST_F(MainWindowRxTest, StreamingPublishesTheSelectedServoOnly) {
  w->Members().selectedServoId = 5;
  w->Session().SendStream(5, true, true);
  // The frame of the servo that is not selected goes in first: if it were published, it would be
  // the first datagram and the lookup of /info5/P would fail.
  Receive(6, {0xEE, 0x00, 0x10, 0x00, 0, 0, 0, 0});
  Receive(5, {0xEE, 0x00, 0x20, 0x00, 0, 0, 0, 0});
  EXPECT_EQ(bus.Receive().UnreadCount(), 0) << "streaming consumes even with the Upgrade button disabled";
  const auto datagram = plotJuggler.Receive();
  ASSERT_TRUE(datagram);
  EXPECT_EQ(nlohmann::json::from_msgpack(*datagram).flatten()["/info5/P"], 32.0);
  EXPECT_FALSE(plotJuggler.Receive(50));
}

TEST_F(MainWindowRxTest, LogTimerMovesTheLoggedLinesIntoTheView) {
  w->Timers().SetTimer(kLogTimer, kLogTimerPeriodMs);
  Receive(5, {0xEF, 0x01});
  // An empty view counts as one line, the open one after the last line break; one logged line
  // therefore makes two.
  EXPECT_EQ(View()->LineCount(), 1u) << "nothing before the tick";
  ASSERT_TRUE(QTest::qWaitFor([&] { return View()->LineCount() >= 2; }, 60000));
  ASSERT_EQ(View()->LineCount(), 2u);
  const std::string line(View()->Lines().Line(0));
  EXPECT_NE(line.find(" <R> 00 05:ef 01 "), std::string::npos) << line;
  EXPECT_EQ(bus.Log().TakeAll(), "");
  w->Timers().KillTimer(kLogTimer);
}

TEST_F(MainWindowRxTest, DynamicDisplayScrollsToTheBottomOnlyWhileChecked) {
  w->resize(1200, 700);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  // Fills the log buffer directly and flushes by hand, so these steps do not depend on the log
  // timer.
  auto flush = [&](int lines) {
    for (int i = 0; i < lines; ++i) bus.Log().Append("1.000 <R> 00 05:ee \r\n");
    w->FlushLogView();
  };
  QScrollBar* bar = View()->verticalScrollBar();
  flush(500);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  // The box starts out checked, which the scrolling above relied on; this click unchecks it.
  Click(1085);
  EXPECT_FALSE(C().Checked(1085));
  bar->setValue(0);
  flush(500);
  EXPECT_EQ(bar->value(), 0) << "unchecked: the view stays where the user left it";
  Click(1085);
  EXPECT_TRUE(C().Checked(1085));
  EXPECT_EQ(bar->value(), bar->maximum()) << "checking scrolls at once";
}

TEST_F(MainWindowRxTest, ViewIsClearedOnceItHoldsMoreThanTwoMillionLines) {
  std::string lines;
  // 1,999,999 line breaks make 2,000,000 lines, because the open last line counts as well.
  for (int i = 0; i < 1'999'999; ++i) lines += "\r\n";
  View()->AppendText(lines);
  ASSERT_EQ(View()->LineCount(), 2'000'000u);
  bus.Log().Append("a\r\n");
  w->FlushLogView();
  EXPECT_EQ(View()->LineCount(), 2'000'001u) << "2,000,000 lines are kept";
  bus.Log().Append("b\r\n");
  // The limit is tested before new text goes in. The previous flush found exactly 2,000,000 lines
  // and kept them; this one finds 2,000,001, clears the view and then adds "b", leaving that line
  // and the open one.
  w->FlushLogView();
  EXPECT_EQ(View()->LineCount(), 2u);
  EXPECT_EQ(View()->Lines().Line(0), "b");
}

// 20,000 lines of one tick go in over several turns of the event loop, whole
// and in order; the clear button also drops what has not gone in yet.
TEST_F(MainWindowRxTest, ALargeFlushGoesInSliceBySliceWholeAndInOrder) {
  constexpr int kLines = 20000;
  std::string text;
  for (int i = 0; i < kLines; ++i) text += std::to_string(i) + ".000 <R> 00 05:ee 00 00 00 00 00 00 00 \r\n";
  bus.Log().Append(text);
  w->FlushLogView();
  // The first slice goes in during the call itself; the rest needs turns of the event loop.
  EXPECT_GT(View()->LineCount(), 1u);
  EXPECT_LT(View()->LineCount(), size_t(kLines) + 1) << "one slice at a time";
  // The cap of 100 turns lets a stalled flush fail at the next check instead of looping for ever.
  for (int i = 0; i < 100 && View()->LineCount() < size_t(kLines) + 1; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(View()->LineCount(), size_t(kLines) + 1);
  for (int i : {0, 1, 9999, kLines - 1})
    EXPECT_EQ(View()->Lines().Line(size_t(i)), std::to_string(i) + ".000 <R> 00 05:ee 00 00 00 00 00 00 00 ");

  bus.Log().Append(text);
  w->FlushLogView();
  // Clicked while most of the second batch is still waiting; the turn after it would let a
  // leftover slice show up.
  Click(1054);
  QCoreApplication::processEvents();
  EXPECT_EQ(View()->LineCount(), 1u);
}

// Frames the ring had to drop while nobody read it are shown beside the log.
TEST_F(MainWindowRxTest, RingLossesAreShownBesideTheLog) {
  w->FlushLogView();
  EXPECT_EQ(C().Text(kRingDropLabel), "丢帧：0");
  // The Upgrade button is disabled while not connected: the dispatcher leaves the ring alone.
  for (int i = 0; i < kRxRingSlots + 4; ++i) bus.StoreReceived(Frame(5, {0xEE}));
  w->FlushLogView();
  // With N slots, N + 4 frames were stored and 5 were lost, so the ring holds N - 1 unread frames.
  EXPECT_EQ(C().Text(kRingDropLabel), "丢帧：5");
}

TEST_F(MainWindowRxTest, ClearButtonEmptiesTheBufferAndTheView) {
  bus.Log().Append("1.000 <S> 00 05:f0 \r\n");
  w->FlushLogView();
  // Not flushed, so at the click one line is in the view and the other still in the buffer.
  bus.Log().Append("2.000 <S> 00 06:f0 \r\n");
  Click(1054);
  EXPECT_EQ(View()->LineCount(), 1u);
  EXPECT_EQ(bus.Log().TakeAll(), "");
}

TEST_F(MainWindowRxTest, PrintModeButtonCyclesItsFourCaptions) {
  // The last caption equals the starting one, so the fourth click also proves that the cycle
  // wraps.
  const char* captions[] = {"仅打印角度", "打印速度", "取消打印", "打印全部"};
  EXPECT_EQ(C().Text(1055), "打印全部");
  for (const char* caption : captions) {
    Click(1055);
    EXPECT_EQ(C().Text(1055), QString::fromUtf8(caption));
  }
}

TEST_F(MainWindowRxTest, LogTimerShowsTheScriptProgressWhileAScriptRuns) {
  std::optional<QString> progress;
  // The callback reads the local variable anew at each call. While it is empty, the flush leaves
  // the label's initial text alone.
  w->Responses().scriptProgress = [&] { return progress; };
  w->FlushLogView();
  EXPECT_EQ(C().Text(kScriptCounter), "总xxx行当前xxx行");
  progress = QStringLiteral("总12行当前3行");
  w->FlushLogView();
  EXPECT_EQ(C().Text(kScriptCounter), "总12行当前3行");
}

}  // namespace
}  // namespace vornix
