/*
 * Checks the text of log lines against exact expected bytes, then the buffer size against the
 * longest frame. The formatter returns a length, and the tests build their strings from it.
 */
#include "transport/log_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vornix {
namespace {

struct LogCase {
  const char* name;
  int64_t us;
  LogDirection direction;
  CanFrame frame;
  const char* expected;
};

// Times are microseconds printed as milliseconds with three decimals, so 1234568 becomes
// "1234.568" and 7 becomes "0.007". Identifiers are printed high byte first, two bytes for
// standard and four for extended.
TEST(LogLine, FormatsFramesByteForByte) {
  const LogCase cases[] = {
      {"standard", 1234568, LogDirection::Sent, CanFrame::Make(0x005, kStandardFormat, {0xEF, 0x01}),
       "1234.568 <S> 00 05:ef 01 \r\n"},
      {"extended", 0, LogDirection::Sent, CanFrame::Make(0x12345678, kExtendedFormat, {0x01, 0x02}),
       "0.000 <S> 12 34 56 78:01 02 \r\n"},
      {"standard from bytes 78 56", 7, LogDirection::Received, CanFrame::Make(0x5678, kStandardFormat, {1, 2}),
       "0.007 <R> 56 78:01 02 \r\n"},
      {"empty", 1500, LogDirection::Received, CanFrame::Make(0x7FF, kStandardFormat, {}), "1.500 <R> 07 ff:\r\n"},
      {"after 35 years", int64_t(1) << 50, LogDirection::Received, CanFrame::Make(0x001, kStandardFormat, {}),
       "1125899906842.624 <R> 00 01:\r\n"},
  };
  for (const LogCase& c : cases) {
    char line[kMaxLogLine];
    const size_t n = FormatLogLine(line, c.us, c.direction, c.frame);
    EXPECT_EQ(std::string(line, n), c.expected) << c.name;
  }
}

TEST(LogLine, LongestFrameFits) {
  // Combines an extended identifier, 64 data bytes and a 13-digit millisecond count to make the
  // line long.
  CanFrame f = CanFrame::Make(0x1FFFFFFF, kExtendedFormat, {});
  f.length = 64;
  f.data.fill(0xAB);
  char line[kMaxLogLine];
  const size_t n = FormatLogLine(line, int64_t(1) << 50, LogDirection::Received, f);
  ASSERT_LT(n, kMaxLogLine);
  const std::string s(line, n);
  // The last data byte and the line end must both be there, which shows that nothing was cut off.
  EXPECT_EQ(s.substr(s.size() - 5), "ab \r\n");
  EXPECT_NE(s.find("<R> 1f ff ff ff:ab ab"), std::string::npos);
}

}  // namespace
}  // namespace vornix
