/*
 * Checks a store of log lines that is filled by appending pieces of text and read back by line
 * number or as one text. An append may stop inside a line and the next one continues it; each
 * "\r\n" closes a line and opens an empty one, so the count is the line ends plus one. Clear
 * empties the view at once, but the memory only goes back through repeated ReleaseRetired calls.
 */
#include "rx/log_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace vornix {
namespace {

TEST(LogLines, CountsLinesLikeAnEditControlAndKeepsAnOpenLastLine) {
  LogLines lines;
  EXPECT_EQ(lines.LineCount(), 1u);
  EXPECT_EQ(lines.Line(0), "");
  lines.Append("1.000 <S> 00 05:ef 01 \r\n2.000 <R> 00 05:");
  EXPECT_EQ(lines.LineCount(), 2u);
  EXPECT_EQ(lines.Line(0), "1.000 <S> 00 05:ef 01 ");
  EXPECT_EQ(lines.Line(1), "2.000 <R> 00 05:");
  lines.Append("ee \r\n\r\n");
  EXPECT_EQ(lines.LineCount(), 4u);
  EXPECT_EQ(lines.Line(1), "2.000 <R> 00 05:ee ");
  EXPECT_EQ(lines.Line(2), "");
  EXPECT_EQ(lines.Line(3), "");
  // A line number past the end reads as an empty line, just like a line that is empty.
  EXPECT_EQ(lines.Line(99), "");
  EXPECT_EQ(lines.Text(), "1.000 <S> 00 05:ef 01 \r\n2.000 <R> 00 05:ee \r\n\r\n");
  lines.Clear();
  EXPECT_EQ(lines.LineCount(), 1u);
  EXPECT_EQ(lines.Text(), "");
}

// 70,000 lines cross the blocks of line references as well as the chunks.
TEST(LogLines, LinesSurviveCrossingChunksBlocksAndOversizedLines) {
  LogLines lines;
  std::string expected;
  const std::string huge(3 << 20, 'h');  // larger than a chunk
  for (int i = 0; i < 70000; ++i) {
    const std::string line = std::to_string(i) + std::string(size_t(i % 97), 'x');
    // Half of each line arrives with one append, its end with the next.
    lines.Append(line.substr(0, line.size() / 2));
    // For i = 0 the line is "0" and its first half is empty, so an append of nothing is covered as
    // well.
    lines.Append(line.substr(line.size() / 2) + "\r\n");
    expected += line + "\r\n";
    if (i == 20000) {
      lines.Append(huge + "\r\n");
      expected += huge + "\r\n";
    }
  }
  EXPECT_EQ(lines.LineCount(), 70002u);
  EXPECT_EQ(lines.Line(70000), "69999" + std::string(69999 % 97, 'x'));
  EXPECT_EQ(lines.Line(65537), "65536" + std::string(65536 % 97, 'x'));
  EXPECT_EQ(lines.Line(20001).size(), huge.size());
  EXPECT_EQ(lines.LongestLine(), huge.size());
  EXPECT_EQ(lines.Text(), expected);
}

TEST(LogLines, MemoryStaysCloseToTheTextItself) {
  LogLines lines;
  const std::string line = "12345.678 <R> 00 05:ee 00 ff 0f 80 ff f7 ff \r\n";
  std::string batch;
  for (int i = 0; i < 1000; ++i) batch += line;
  for (int i = 0; i < 200; ++i) lines.Append(batch);
  const size_t text = 200'000 * (line.size() - 2);
  EXPECT_LT(lines.MemoryBytes(), text + 200'000 * 32 + (2 << 20)) << "bytes plus a small reference per line";
  // After a clear the memory goes back a step at a time, not all at once.
  lines.Clear();
  EXPECT_EQ(lines.LineCount(), 1u);
  EXPECT_GT(lines.MemoryBytes(), text) << "still to be given back";
  // New lines arrive while the old memory is still held; releasing it must leave them readable,
  // which the last two checks confirm.
  for (int i = 0; i < 10; ++i) lines.Append(line);
  // Starts at one for the final call, which returns false and is not counted by the loop.
  int steps = 1;
  while (lines.ReleaseRetired()) ++steps;
  EXPECT_GT(steps, 1);
  EXPECT_LT(lines.MemoryBytes(), size_t(2) << 20);
  EXPECT_EQ(lines.LineCount(), 11u);
  EXPECT_EQ(lines.Line(9), line.substr(0, line.size() - 2));
}

}  // namespace
}  // namespace vornix
