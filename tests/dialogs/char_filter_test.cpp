/*
 * Checks which characters the hex and the float edit filters let through. The character tables
 * call the static AdmitsCharacter directly; the other tests attach a filter to a QLineEdit and
 * send key events, which shows how the decision depends on the text already there and what happens
 * to keys that bring no character.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "dialogs/float_edit.h"
#include "dialogs/hex_edit.h"

namespace vornix {
namespace {

TEST(CHexEdit, CharacterTable) {
  for (char16_t c = 0; c < 0x100; ++c) {
    // Besides digits and blanks, the control codes for backspace (0x08), Ctrl+C (0x03), Ctrl+V
    // (0x16) and Ctrl+X (0x18) must pass, or editing and the clipboard would stop working.
    const bool expected = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 0x08 ||
                          c == 0x20 || c == 0x03 || c == 0x16 || c == 0x18;
    EXPECT_EQ(CHexEdit::AdmitsCharacter(c), expected) << int(c);
  }
  EXPECT_FALSE(CHexEdit::AdmitsCharacter(u'Ａ')) << "full-width letters are not hex";
}

TEST(CFloatEdit, CharacterTable) {
  struct Case {
    char16_t c;
    bool whenEmpty, whenNotEmpty;
  } cases[] = {
      {'0', true, true},   {'9', true, true},   {'.', false, true},   {'-', true, false},   {0x08, true, true},
      {' ', true, true},   {0x03, true, true},  {0x16, true, true},   {0x18, true, true},   {'+', false, false},
      {'e', false, false}, {'a', false, false}, {0x01, false, false}, {0x1A, false, false},
  };
  for (const Case& k : cases) {
    // The second argument says whether the text is empty. It matters for two characters: the minus
    // needs an empty text, the point one that is not.
    EXPECT_EQ(CFloatEdit::AdmitsCharacter(k.c, true), k.whenEmpty) << int(k.c);
    EXPECT_EQ(CFloatEdit::AdmitsCharacter(k.c, false), k.whenNotEmpty) << int(k.c);
  }
}

TEST(CHexEdit, TypedKeysAreFilteredButPasteIsNot) {
  QLineEdit edit;
  new CHexEdit(&edit);
  QTest::keyClicks(&edit, "0a FFg:x");
  EXPECT_EQ(edit.text(), "0a FF");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "0a F");
  QApplication::clipboard()->setText("zz:");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), "0a Fzz:");
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);  // Ctrl+A types 0x01: refused
  QTest::keyClick(&edit, Qt::Key_Left);                    // no character: moves the caret
  // Since Ctrl+A selected nothing, the caret was still at the end and Left put it before the
  // colon, where the 1 goes in.
  QTest::keyClicks(&edit, "1");
  EXPECT_EQ(edit.text(), "0a Fzz1:");
}

TEST(CFloatEdit, SignAndPointFollowTheWholeText) {
  QLineEdit edit;
  new CFloatEdit(&edit);
  QTest::keyClicks(&edit, "-1.5");
  EXPECT_EQ(edit.text(), "-1.5");
  edit.clear();
  // The point is refused while the text is empty, then the 5 is accepted.
  QTest::keyClicks(&edit, ".5");
  EXPECT_EQ(edit.text(), "5");
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClicks(&edit, "-");
  EXPECT_EQ(edit.text(), "5") << "no minus in front of existing text";
  edit.setText("1.2");
  edit.end(false);
  QTest::keyClicks(&edit, ".3");
  // Points are not counted, so a second one is let in.
  EXPECT_EQ(edit.text(), "1.2.3");
  edit.selectAll();
  QTest::keyClicks(&edit, "-");
  EXPECT_EQ(edit.text(), "1.2.3") << "the text is not empty even when selected";
  // The refused minus left the selection in place, so the 7 replaces the whole text.
  QTest::keyClicks(&edit, "7");
  EXPECT_EQ(edit.text(), "7");
}

}  // namespace
}  // namespace vornix
