/*
 * Checks the parsing of typed integers and the exchange between a dialog's controls and plain
 * variables. A list of bindings ties control numbers to the test's local variables; one pass fills
 * the controls from them, then three passes read back with different texts. Each pass starts from
 * what the one before left in the variables.
 */
#include "dialogs/data_exchange.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/support/recording_message_sink.h"

namespace vornix {
namespace {

// A number outside the range of a 32-bit int gives no value instead of wrapping: 2147483647
// parses, 2147483648 does not. Blanks around the number are skipped, but full-width digits are not
// taken as digits.
TEST(DataExchange, ParsesIntegersAsTheDialogDoes) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"12", 12},
               {" -7 ", -7},
               {"+3", 3},
               {"", std::nullopt},
               {"1a", std::nullopt},
               {"0x10", std::nullopt},
               {"-", std::nullopt},
               {"2147483647", 2147483647},
               {"-2147483648", -2147483647 - 1},
               {"2147483648", std::nullopt},
               {"１２", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseDialogInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

constexpr GroupSpec kGroups[] = {{"g", "", 0, 0, 1, 1}};
constexpr ControlSpec kControls[] = {
    {10, ControlKind::Edit, "", "g", 0, 0},
    {11, ControlKind::Edit, "", "g", 1, 0},
    {12, ControlKind::Edit, "", "g", 2, 0},
    {13, ControlKind::CheckBox, "c", "g", 3, 0},
};

TEST(DataExchange, ReadingStopsAtTheFirstBadValue) {
  QWidget dialog;
  ControlTable controls(&dialog, kGroups, kControls);
  RecordingMessageSink messages;
  int a = 1, b = 2, c = 3, flag = 0;
  // Control 11 alone has a range. The exchange follows the order of this list, so 40 reaches a
  // before 256 is refused for b.
  const std::vector<Binding> bindings = {Binding::Integer(10, a), Binding::Integer(11, b, 1, 255),
                                         Binding::Integer(12, c), Binding::Flag(13, flag)};
  ExchangeData(controls, bindings, ExchangeDirection::ToControls, messages, &dialog);
  EXPECT_EQ(controls.Text(11), "2");

  controls.SetText(10, "40");
  controls.SetText(11, "256");
  controls.SetText(12, "50");
  controls.SetChecked(13, true);
  EXPECT_FALSE(ExchangeData(controls, bindings, ExchangeDirection::FromControls, messages, &dialog));
  EXPECT_EQ(a, 40);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3) << "members after the bad one keep their values";
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].contains("255"));

  controls.SetText(11, "abc");
  EXPECT_FALSE(ExchangeData(controls, bindings, ExchangeDirection::FromControls, messages, &dialog));
  EXPECT_EQ(messages.texts.last(), "请输入一个整数。");

  // The upper limit itself is accepted, and with nothing refused the pass now reaches c and flag.
  controls.SetText(11, "255");
  EXPECT_TRUE(ExchangeData(controls, bindings, ExchangeDirection::FromControls, messages, &dialog));
  EXPECT_EQ(b, 255);
  EXPECT_EQ(c, 50);
  EXPECT_EQ(flag, 1);
}

}  // namespace
}  // namespace vornix
