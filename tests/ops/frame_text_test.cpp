// The texts of the manual rows, the register values and the action rows, read
// into bytes and frames without a bus.
#include <gtest/gtest.h>

#include <climits>

#include "ops/action_frame.h"
#include "ops/hex_text.h"
#include "ops/manual_frame.h"
#include "ops/register_access.h"

namespace vornix {
namespace {

using Bytes = std::vector<uint8_t>;

// The groups alternate from "0c " and the text ends in a blank. Pairs(70) holds six bytes more
// than the limit of 64, which shows that the surplus is dropped and the rest kept.
std::string Pairs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i % 2 ? "ab " : "0c ");
  return text;
}

// Digits are taken two at a time, and a blank ends a byte early: "123" gives 0x12 and then 3
// alone, "1 2 f" three one-digit bytes. The limit cuts without an error, so AA, the eleventh pair
// of the long text, is its last byte. A "0x" prefix is not skipped here: "0x12" yields the byte 0
// and ends at the x.
TEST(HexText, BytesAsTwoDigitConversionsRead) {
  const struct {
    std::string text;
    size_t maxBytes;
    Bytes bytes;
  } cases[] = {
      {"0102 03", 11, {1, 2, 3}},
      {"01 02 03", 11, {1, 2, 3}},
      {"01 02 0304", 64, {1, 2, 3, 4}},
      {"11223344556677889900AABB", 11, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0x00, 0xAA}},
      {"1 2 f", 11, {1, 2, 0xF}},
      {"123", 11, {0x12, 3}},
      {"aB cD", 11, {0xAB, 0xCD}},
      // Regression: a tab or CR LF between two bytes repeated the second one.
      {"01\t02", 64, {1, 2}},
      {"01\r\n02", 64, {1, 2}},
      {"01 \t 02\n", 64, {1, 2}},
      // The first character that is not a hex digit ends the bytes.
      {"zz", 64, {}},
      {"g1", 11, {}},
      {"01 02 zz 03", 64, {1, 2}},
      {"0x12", 64, {0}},
      {"-1", 64, {}},
      {"", 11, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexBytes(c.text, c.maxBytes).bytes, c.bytes) << c.text;
  EXPECT_EQ(ParseHexBytes(Pairs(70), 64).bytes.size(), 64u);
  // Consumed counts characters, not bytes: "01 02" is 5 long, and the blank after it is left out.
  EXPECT_EQ(ParseHexBytes("01 02 zz", 64).consumed, 5u) << "the bytes end after the last digit taken";
  // Twelve bytes are offered; the eleven that fit use 22 of the 24 characters.
  EXPECT_EQ(ParseHexBytes("0102030405060708090a0b0c", 11).consumed, 22u);
}

// Unlike the byte texts, an identifier may carry a "0x" prefix. Both parsers stop at the first
// foreign character and give 0 if no digit came before it. A number too large for its type sticks
// at the limit: nine hex digits give 0xFFFFFFFF, and the integers stop at INT_MAX and INT_MIN.
TEST(HexText, IdentifierAndIntervalNumbers) {
  const struct {
    const char* text;
    uint32_t value;
  } identifiers[] = {{"7FF", 0x7FF}, {"0005", 5}, {"0x10", 0x10}, {"  1a", 0x1A},           {"", 0},
                     {"zz", 0},      {"0xg", 0},  {"12g4", 0x12}, {"123456789", 0xFFFFFFFF}};
  for (const auto& c : identifiers) EXPECT_EQ(ParseHexIdentifier(c.text), c.value) << c.text;
  const struct {
    const char* text;
    int value;
  } integers[] = {{"10", 10},
                  {" -5", -5},
                  {"+7", 7},
                  {"12ms", 12},
                  {"abc", 0},
                  {"", 0},
                  {"-", 0},
                  {"99999999999", INT_MAX},
                  {"-99999999999", INT_MIN}};
  for (const auto& c : integers) EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << c.text;
}

TEST(ManualRow, FrameOfTheTwoTexts) {
  // Blanks inside the identifier text do not end it, so "7 FF" is 0x7FF and not 7. The text from
  // MainIdText needs this as well: its "00 05" has to come back as 5.
  std::optional<CanFrame> frame = ManualRowFrame("7 FF", " 0102 03 ");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Identifier(), 0x7FFu);
  EXPECT_EQ(frame->format, kStandardFormat);
  // The data array is longer than the three bytes in use, so only the first length bytes are
  // compared.
  EXPECT_EQ(Bytes(frame->data.begin(), frame->data.begin() + frame->length), (Bytes{1, 2, 3}));
  // Standard whatever the identifier.
  frame = ManualRowFrame("12345678", "01");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Identifier(), 0x12345678u);
  EXPECT_EQ(frame->format, kStandardFormat);
  // "使用主ID": the selected servo's identifier text.
  EXPECT_EQ(MainIdText(5), "00 05");
  EXPECT_EQ(MainIdText(0xAB), "00 AB");
  frame = ManualRowFrame(MainIdText(5), "a6 00");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Identifier(), 5u);
  // At most 11 bytes; a data text starting with a non-hex character gives length 0.
  EXPECT_EQ(ManualRowFrame("1", "11223344556677889900AABB")->length, 11);
  frame = ManualRowFrame("1", "g1");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->length, 0);
  // An identifier that does not parse is 0.
  EXPECT_EQ(ManualRowFrame("zz", "01")->Identifier(), 0u);
  // Empty texts, once trimmed, send nothing.
  EXPECT_FALSE(ManualRowFrame("", "01"));
  EXPECT_FALSE(ManualRowFrame("  ", "01"));
  EXPECT_FALSE(ManualRowFrame("1", ""));
  EXPECT_FALSE(ManualRowFrame("1", " \t"));
}

TEST(RegisterValue, BytesAndAnswerText) {
  EXPECT_EQ(RegisterValueBytes("  01 02 0304  "), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(RegisterValueBytes("01\t02"), (Bytes{1, 2}));
  EXPECT_EQ(RegisterValueBytes(Pairs(70)).size(), 64u);
  EXPECT_TRUE(RegisterValueBytes("zz").empty());
  // Lower case, with a blank after the last byte too. RegisterValueBytes accepts this form again,
  // since it ignores blanks at the ends.
  EXPECT_EQ(RegisterValueText(Bytes{0x12, 0x34}), "12 34 ");
  EXPECT_EQ(RegisterValueText(Bytes{0xAB}), "ab ");
  EXPECT_EQ(RegisterValueText(Bytes{}), "");
}

// The first digit anywhere in the text counts: "模式3-x9" gives 3, not 9. A text without a digit
// gives 0.
TEST(ActionRow, ModeDigitAndJointEntries) {
  EXPECT_EQ(MotionModeDigit("5-位置速度力控模式"), 5);
  EXPECT_EQ(MotionModeDigit(""), 0);
  EXPECT_EQ(MotionModeDigit("7"), 7);
  EXPECT_EQ(MotionModeDigit("模式3-x9"), 3);
  EXPECT_EQ(MotionModeDigit("位置模式"), 0);

  ActionTargetsRequest request;
  request.mode = 5;
  request.targets = {100, 0, 0, 0, 0, 0};
  Bytes entries = ActionJointEntries(request);
  // Six joints at 7 bytes each. An entry opens with mode x 32 + joint number, 5 x 32 + 1 = 0xA1
  // for the first, and its 16-bit values follow low byte first: the target 100 goes as 64 00.
  ASSERT_EQ(entries.size(), 42u);
  EXPECT_EQ(Bytes(entries.begin(), entries.begin() + 14),
            (Bytes{0xA1, 0x64, 0x00, 0x88, 0x13, 0xD0, 0x07, 0xA2, 0x00, 0x00, 0x88, 0x13, 0xD0, 0x07}));
  // The sixth entry starts at 5 x 7 = 35.
  EXPECT_EQ(entries[35], 0xA6);

  const struct {
    int mode;
    size_t length;
    size_t stride;
  } lengths[] = {{0, 18, 3}, {1, 18, 3}, {2, 18, 3}, {3, 30, 5}, {4, 30, 5},
                 {5, 42, 7}, {6, 0, 0},  {7, 0, 0},  {8, 0, 0},  {9, 0, 0}};
  for (const auto& c : lengths) {
    request.mode = c.mode;
    entries = ActionJointEntries(request);
    ASSERT_EQ(entries.size(), c.length) << c.mode;
    // Modes 6 to 9 give no entries; their stride of 0 keeps the loop from reading an empty vector.
    for (size_t joint = 0; c.stride && joint < 6; ++joint)
      EXPECT_EQ(entries[joint * c.stride], c.mode * 32 + int(joint) + 1) << c.mode << " joint " << joint + 1;
  }
  // Mode 3 and 4 carry the force after the target; only the low 16 bits of each value go.
  request.mode = 3;
  // 70000 is 0x11170, so 0x1170 is left and goes as 70 11; -1 becomes FF FF.
  request.targets = {70000, -1, 0, 0, 0, 0};
  // Cut to 0x2345 and sent as 45 23 in both of the entries compared below.
  request.globalForce = 0x12345;
  entries = ActionJointEntries(request);
  EXPECT_EQ(Bytes(entries.begin(), entries.begin() + 10),
            (Bytes{0x61, 0x70, 0x11, 0x45, 0x23, 0x62, 0xFF, 0xFF, 0x45, 0x23}));
}

}  // namespace
}  // namespace vornix
