// The bus monitor's arithmetic: log lines read back, frames per row, rates
// over the last whole second, and the bus load from each frame's wire time.
#include "rx/bus_monitor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/frame_records.h"
#include "transport/log_line.h"

namespace vornix {
namespace {

std::string Line(int64_t us, LogDirection direction, const CanFrame& frame) {
  char text[kMaxLogLine];
  return std::string(text, FormatLogLine(text, us, direction, frame));
}

LoggedFrame Logged(int64_t us, LogDirection direction, const CanFrame& frame) { return {us, direction, frame}; }

TEST(LogLineReader, ReadsBackWhatTheLogWrote) {
  const CanFrame standard = Frame(0x105, {0xEE, 0x00, 0xFF, 0x0F});
  const CanFrame extended = Frame(0x1234567, {}, kExtendedFormat);
  std::vector<uint8_t> long64(64);
  for (int i = 0; i < 64; ++i) long64[size_t(i)] = uint8_t(i * 3);
  const CanFrame fd = Frame(0x7FF, long64);
  for (const auto& [us, direction, frame] : {std::tuple{int64_t(12'345), LogDirection::Sent, standard},
                                             std::tuple{int64_t(7), LogDirection::Received, extended},
                                             std::tuple{int64_t(987'654'321), LogDirection::Received, fd}}) {
    LoggedFrame read;
    ASSERT_TRUE(ReadLogLine(Line(us, direction, frame), read)) << Line(us, direction, frame);
    EXPECT_EQ(read.timeUs, us);
    EXPECT_EQ(read.direction, direction);
    EXPECT_EQ(read.frame.format, frame.format);
    EXPECT_EQ(read.frame.Identifier(), frame.Identifier());
    ASSERT_EQ(read.frame.length, frame.length);
    EXPECT_TRUE(std::equal(frame.data.begin(), frame.data.begin() + frame.length, read.frame.data.begin()));
  }
}

TEST(LogLineReader, RefusesOtherText) {
  LoggedFrame read;
  for (const char* text :
       {"", "hello", "ee 00 ff ", "1.000 <X> 00 05:ee ", "1.000 <R> 05:ee ", "1.000 <R> 00 00 00 00 05:ee ",
        "1.000 <R> 00 05:e ", "1.000 <R> 00 05:ee", "1.000 <R> 00 0g:ee ", "nan <R> 00 05:ee "})
    EXPECT_FALSE(ReadLogLine(text, read)) << text;
}

TEST(BusTiming, BitsOnTheWireAtGivenRates) {
  // Without stuff bits: a classic standard frame is 44 bits plus the data and
  // 3 bits of interframe space, an extended one 64 + data + 3; an FD frame
  // keeps arbitration and its end at the nominal rate and the rest at the data
  // rate; a serial frame is 5 bytes around the data, 10 bits a byte.
  using sim::LinkKind;
  struct Case {
    const char* name;
    CanFrame frame;
    bool fd;
    sim::LinkConfig link;
    int64_t us;
  };
  std::vector<uint8_t> bytes64(64), bytes32(32);
  const Case cases[] = {
      {"classic standard, 8 bytes, 1 Mbit/s", Frame(0x105, std::vector<uint8_t>(8)), false, {}, 111},
      {"classic standard, empty, 1 Mbit/s", Frame(0x105, {}), false, {}, 47},
      {"classic extended, 8 bytes, 1 Mbit/s", Frame(0x105, std::vector<uint8_t>(8), kExtendedFormat), false, {}, 131},
      {"classic standard, 8 bytes, 500 kbit/s",
       Frame(0x105, std::vector<uint8_t>(8)),
       false,
       {LinkKind::kClassicCan, 500000, 0},
       222},
      {"FD standard, 8 bytes, 1/5 Mbit/s",
       Frame(0x105, std::vector<uint8_t>(8)),
       true,
       {LinkKind::kCanFd, 1000000, 5000000},
       27 + 19},
      {"FD standard, 64 bytes, 1/5 Mbit/s (547 fast bits)",
       Frame(0x105, bytes64),
       true,
       {LinkKind::kCanFd, 1000000, 5000000},
       27 + 110},
      {"FD extended, 32 bytes, 1/2 Mbit/s (291 fast bits)",
       Frame(0x105, bytes32, kExtendedFormat),
       true,
       {LinkKind::kCanFd, 1000000, 2000000},
       46 + 146},
      {"FD standard, 8 bytes, no data rate: nominal",
       Frame(0x105, std::vector<uint8_t>(8)),
       true,
       {LinkKind::kCanFd, 1000000, 0},
       27 + 95},
      {"485, 8 bytes, 115200 Bd", Frame(0x105, std::vector<uint8_t>(8)), false, {LinkKind::kSerial, 115200, 0}, 1129},
      {"485, 8 bytes, 1 MBd", Frame(0x105, std::vector<uint8_t>(8)), false, {LinkKind::kSerial, 1000000, 0}, 130},
  };
  for (const Case& c : cases) EXPECT_EQ(sim::FrameDurationUs(c.frame, c.fd, c.link), c.us) << c.name;
}

TEST(BusMonitor, LinkOfTheAdapterFields) {
  EXPECT_EQ(MonitorLinkOf("CAN-II", true, 5000000).kind, sim::LinkKind::kClassicCan);  // no FD on this kind
  EXPECT_EQ(MonitorLinkOf("PCAN", false, 5000000).kind, sim::LinkKind::kClassicCan);
  const sim::LinkConfig fd = MonitorLinkOf("USB-CANFD", true, 4000000);
  EXPECT_EQ(fd.kind, sim::LinkKind::kCanFd);
  EXPECT_EQ(fd.nominalBitrate, 1000000u);
  EXPECT_EQ(fd.dataBitrate, 4000000u);
  EXPECT_EQ(MonitorLinkOf("PCAN", true, 123).dataBitrate, 1000000u);  // any other value: 1 Mbit/s
  const sim::LinkConfig serial = MonitorLinkOf("485", false, 921600);
  EXPECT_EQ(serial.kind, sim::LinkKind::kSerial);
  EXPECT_EQ(serial.nominalBitrate, 921600u);
}

TEST(BusMonitor, OneRowPerIdentifierFormatAndDirection) {
  BusMonitor monitor;
  monitor.Add(Logged(1000, LogDirection::Sent, Frame(0x005, {0x01})));
  monitor.Add(Logged(2000, LogDirection::Received, Frame(0x005, {0xEE, 1, 2, 3, 4, 5, 6, 7})));
  monitor.Add(Logged(3000, LogDirection::Received, Frame(0x005, {0xEE, 9, 9, 9, 9, 9, 9, 9})));
  monitor.Add(Logged(4000, LogDirection::Received, Frame(0x005, {0x01}, kExtendedFormat)));
  monitor.Add(
      Logged(5000, LogDirection::Received, Frame(0x005, std::vector<uint8_t>(12, 0xAB))));  // only FD carries 12
  const std::vector<MonitorRow>& rows = monitor.Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].key, (MonitorKey{5, MonitorFormat::Standard, LogDirection::Sent}));
  EXPECT_EQ(rows[1].key, (MonitorKey{5, MonitorFormat::Standard, LogDirection::Received}));
  EXPECT_EQ(rows[1].count, 2u);
  EXPECT_EQ(rows[1].lastUs, 3000);
  EXPECT_EQ(rows[1].data[1], 9);  // the last frame's data
  EXPECT_EQ(rows[2].key.format, MonitorFormat::Extended);
  EXPECT_EQ(rows[3].key.format, MonitorFormat::FdStandard);
  EXPECT_EQ(rows[3].length, 12);
  EXPECT_EQ(monitor.FrameCount(), 5u);

  // On an FD link every frame goes as an FD frame.
  BusMonitor fd(MonitorLinkOf("PCAN", true, 5000000));
  fd.Add(Logged(1000, LogDirection::Sent, Frame(0x005, {0x01}, kExtendedFormat)));
  EXPECT_EQ(fd.Rows()[0].key.format, MonitorFormat::FdExtended);

  monitor.Clear();
  EXPECT_TRUE(monitor.Rows().empty());
  EXPECT_EQ(monitor.FrameCount(), 0u);
}

TEST(BusMonitor, CountsTheFrameLinesOfLogText) {
  BusMonitor monitor;
  const std::string text = Line(1000, LogDirection::Sent, Frame(0x001, {0xEE})) + "raw serial text\r\n" +
                           Line(2000, LogDirection::Received, Frame(0x001, {0xEE, 0, 0, 0, 0, 0, 0, 0})) +
                           Line(3000, LogDirection::Received, Frame(0x002, {0xEE, 0, 0, 0, 0, 0, 0, 0}));
  monitor.AddLogText(text.substr(0, text.size() - 2));  // the last line may come without its end
  ASSERT_EQ(monitor.Rows().size(), 3u);
  EXPECT_EQ(monitor.Rows()[2].key.identifier, 2u);
}

TEST(BusMonitor, RatesAndLoadOverTheLastWholeSecond) {
  // 1000 frames in the second [1 s, 2 s): 1000 a second, 111 us each at 1 Mbit/s.
  BusMonitor monitor;
  const CanFrame status = Frame(0x001, std::vector<uint8_t>(8));
  for (int i = 0; i < 1000; ++i) monitor.Add(Logged(1'000'000 + i * 1000, LogDirection::Received, status));
  const MonitorRow& row = monitor.Rows()[0];
  struct Case {
    int64_t nowUs;
    double rate, loadPercent;
  } cases[] = {
      {2'000'000, 1000, 11.1},  // the second just ended
      {2'099'999, 1000, 11.1},  // still in the bucket after it
      {2'500'000, 500, 5.55},   // half of it has left the window
      {1'450'000, 400, 4.44},   // 400 frames in whole buckets so far
      {3'100'000, 0, 0},        // all of it is older than a second
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(BusMonitor::RatePerSecond(row, c.nowUs), c.rate) << c.nowUs;
    EXPECT_NEAR(monitor.BusLoadPercent(c.nowUs), c.loadPercent, 1e-9) << c.nowUs;
  }
  // Both directions share the wire: 1000 frames of 131 us each way is 26.2 %.
  BusMonitor both;
  const CanFrame extended = Frame(0x001, std::vector<uint8_t>(8), kExtendedFormat);
  for (int i = 0; i < 1000; ++i) {
    both.Add(Logged(i * 1000, LogDirection::Sent, extended));
    both.Add(Logged(i * 1000 + 500, LogDirection::Received, extended));
  }
  EXPECT_NEAR(both.BusLoadPercent(1'000'000), 26.2, 1e-9);
}

TEST(RateWindow, ReadsAWholeSecondBehindTheNewestAndDropsWhatIsOlder) {
  RateWindow window;
  for (int bucket = 0; bucket <= 25; ++bucket) window.Add(bucket * RateWindow::kBucketUs + 50'000, 1);
  // Asked half a second behind the newest frame, the second is still whole.
  EXPECT_EQ(window.LastSecond(2'100'000), 10);
  EXPECT_EQ(window.LastSecond(2'600'000), 10);
  window.Add(int64_t(RateWindow::kBucketUs) * 3, 100);  // its slot holds a newer bucket
  window.Add(-1, 100);
  EXPECT_EQ(window.LastSecond(2'600'000), 10);
  EXPECT_EQ(window.LastSecond(9'000'000), 0);
}

TEST(MonitorFilter, IdentifierServoAndDirection) {
  const MonitorKey sent{0x105, MonitorFormat::Standard, LogDirection::Sent};
  const MonitorKey received{0x205, MonitorFormat::Extended, LogDirection::Received};
  struct Case {
    const char* identifier;
    const char* servo;
    std::optional<LogDirection> direction;
    bool sent, received;
  } cases[] = {
      {"", "", std::nullopt, true, true},
      {"105", "", std::nullopt, true, false},
      {"0x205", "", std::nullopt, false, true},
      {" 205 ", "", std::nullopt, false, true},
      {"", "5", std::nullopt, true, true},  // servo 5: identifier byte 0
      {"", "6", std::nullopt, false, false},
      {"", "", LogDirection::Received, false, true},
      {"105", "5", LogDirection::Sent, true, false},
      {"zz", "abc", std::nullopt, true, true},  // unreadable: no filter
      {"", "300", std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    const MonitorFilter filter = MonitorFilter::FromTexts(c.identifier, c.servo, c.direction);
    EXPECT_EQ(filter.Matches(sent), c.sent) << c.identifier << "/" << c.servo;
    EXPECT_EQ(filter.Matches(received), c.received) << c.identifier << "/" << c.servo;
  }
}

}  // namespace
}  // namespace vornix
