// The log view filtered by identifier and direction and searched: new lines
// are checked as they come, a long log a slice at a time, and the search
// goes round to the top.
#include "dialogs/log_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

namespace vornix {
namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(1);
  }
  return true;
}

std::string Lines(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) {
    const int servo = 1 + i % 3;
    text += std::to_string(i) + ".000 " + (i % 2 ? "<S> " : "<R> ") + "00 0" + std::to_string(servo) + ":ee " +
            (i % 10 == 7 ? "7a " : "00 ") + "\r\n";
  }
  return text;
}

TEST(LogViewFilter, ShowsTheMatchingLinesAndKeepsUpWithNewOnes) {
  LogView view;
  view.resize(600, 300);
  view.AppendText(Lines(0, 30));
  ASSERT_EQ(view.RowCount(), 31u) << "30 lines and the open last one";
  view.SetFilter({0x002, LogDirection::Received});
  // Servo 2 is every third line from line 1; received are the even ones: 4, 10, 16, 22, 28.
  ASSERT_EQ(view.RowCount(), 5u);
  EXPECT_EQ(view.RowText(0).substr(0, 10), "4.000 <R> ");
  view.AppendText(Lines(30, 10));  // 34
  ASSERT_EQ(view.RowCount(), 6u);
  EXPECT_EQ(view.RowText(5).substr(0, 11), "34.000 <R> ");
  view.SetFilter({});
  EXPECT_EQ(view.RowCount(), 41u);
}

TEST(LogViewFilter, ALongLogIsFilteredASliceAtATime) {
  LogView view;
  view.AppendText(Lines(0, 300'000));
  view.SetFilter({std::nullopt, LogDirection::Sent});
  EXPECT_LT(view.RowCount(), 150'000u) << "the first slice only";
  view.AppendText(Lines(300'000, 2));  // while the scan runs
  ASSERT_TRUE(WaitUntil([&] { return view.RowCount() == 150'001u; })) << view.RowCount();
  EXPECT_EQ(view.RowText(150'000).substr(0, 15), "300001.000 <S> ");
}

TEST(LogViewFilter, SearchSelectsTheNextMatchAndGoesRound) {
  LogView view;
  view.resize(600, 300);
  view.AppendText(Lines(0, 40));  // "7a" on lines 7, 17, 27, 37
  view.FindNext("7A");
  ASSERT_TRUE(WaitUntil([&] { return !view.Searching(); }));
  EXPECT_EQ(view.FoundRow(), 7u);
  for (size_t expected : {17u, 27u, 37u, 7u}) {
    view.FindNext("7a");
    ASSERT_TRUE(WaitUntil([&] { return !view.Searching(); }));
    EXPECT_EQ(view.FoundRow(), expected);
  }
  EXPECT_EQ(view.SelectedText().toStdString(), std::string(view.RowText(7)) + "\r\n");
  view.FindNext("no such text");
  ASSERT_TRUE(WaitUntil([&] { return !view.Searching(); }));
  EXPECT_FALSE(view.FoundRow().has_value());

  // Searching the filtered rows: the rows, not the lines, are counted.
  view.SetFilter({0x002, std::nullopt});  // lines 1, 4, 7, ...: 7 is row 2
  view.FindNext("7a");
  ASSERT_TRUE(WaitUntil([&] { return !view.Searching(); }));
  EXPECT_EQ(view.FoundRow(), 2u);
}

TEST(LogViewFilter, TheFindBarFiltersAndSearches) {
  LogView view;
  view.resize(700, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.AppendText(Lines(0, 40));
  QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(view.FindBar()->isVisible()) << "Ctrl+F opens it";
  EXPECT_TRUE(view.actions().isEmpty()) << "the view's actions are its context menu";
  view.FindBar()->findChild<QLineEdit*>("filterIdentifier")->setText("0x3");
  view.FindBar()->findChild<QComboBox*>("filterDirection")->setCurrentIndex(1);  // 发送
  // Servo 3 is lines 2, 5, 8, ...; sent are the odd ones: 5, 11, 17, 23, 29, 35.
  EXPECT_EQ(view.RowCount(), 6u);
  view.FindBar()->findChild<QLineEdit*>("findText")->setText("17.000");
  ASSERT_TRUE(WaitUntil([&] { return !view.Searching(); }));
  EXPECT_EQ(view.FoundRow(), 2u);
}

}  // namespace
}  // namespace vornix
