// Which log lines a filtered log view shows, and the search in a line.
#include "rx/log_line_filter.h"

#include <gtest/gtest.h>

namespace vornix {
namespace {

TEST(LogLineFilter, IdentifierAndDirection) {
  const char* sent = "12.345 <S> 01 05:ee 01 \r\n";
  const char* received = "12.346 <R> 00 05:ee 00 21 03 00 00 00 00 \r\n";
  // Four identifier bytes, high byte first: 00 00 01 05 is 0x105 too, so the filter has to match
  // by value and not by the printed width.
  const char* extended = "12.347 <R> 00 00 01 05:01 \r\n";
  const char* raw = "hello from a pass-through port";
  // An empty filter shows everything, even raw text. Once a condition is set, a line without
  // identifier and direction is hidden, and two conditions must both hold: 0x105 with Sent drops
  // the extended line, which was received.
  struct Case {
    LogLineFilter filter;
    bool sent, received, extended, raw;
  } cases[] = {
      {{}, true, true, true, true},
      {{0x105, std::nullopt}, true, false, true, false},
      {{0x005, std::nullopt}, false, true, false, false},
      {{std::nullopt, LogDirection::Received}, false, true, true, false},
      {{0x105, LogDirection::Sent}, true, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.filter.Matches(sent), c.sent);
    EXPECT_EQ(c.filter.Matches(received), c.received);
    EXPECT_EQ(c.filter.Matches(extended), c.extended);
    EXPECT_EQ(c.filter.Matches(raw), c.raw);
  }
}

TEST(LogLineFilter, TypedNumbersAndSearch) {
  EXPECT_EQ(ReadTypedNumber("105", 16), 0x105u);
  EXPECT_EQ(ReadTypedNumber(" 0X1aB ", 16), 0x1ABu);
  EXPECT_EQ(ReadTypedNumber("42", 10), 42u);
  // A prefix without digits, a trailing letter, a sign and a value of eleven hex digits are
  // refused whole, not read in part.
  for (const char* bad : {"", "  ", "0x", "12g", "-1", "99999999999"})
    EXPECT_FALSE(ReadTypedNumber(bad, 16).has_value()) << bad;
  EXPECT_TRUE(LineContains("1.0 <R> 00 05:EE 00", "ee 00"));
  EXPECT_TRUE(LineContains("anything", ""));
  EXPECT_FALSE(LineContains("1.0 <R> 00 05:ee", "ee 00"));
}

}  // namespace
}  // namespace vornix
