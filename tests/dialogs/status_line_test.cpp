// A line of text rewritten on every refresh repaints itself and leaves its
// window's layout alone; a QLabel in its place asks for a new layout each time.
#include "dialogs/status_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace vornix {
namespace {

struct LayoutRequests : QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
  int count = 0;
};

// Rewrites `setText`'s line ten times, longer each time, in a shown window
// laid out as a view's (a table above, the line below), and counts the
// layout requests the window got.
template <typename SetText>
int LayoutRequestsWhileRewriting(QWidget& line, SetText setText) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QTableView(&window));
  line.setParent(&window);
  layout->addWidget(&line);
  window.resize(500, 300);
  window.show();
  QCoreApplication::processEvents();
  LayoutRequests requests;
  window.installEventFilter(&requests);
  for (int i = 0; i < 10; ++i) {
    setText(QStringLiteral("帧数：%1").arg(QString(i + 1, QLatin1Char('9'))));
    QCoreApplication::processEvents();
  }
  line.setParent(nullptr);
  return requests.count;
}

TEST(StatusLine, NewTextsLeaveTheWindowsLayoutAlone) {
  StatusLine line;
  EXPECT_EQ(LayoutRequestsWhileRewriting(line, [&](const QString& t) { line.SetText(t); }), 0);
  EXPECT_EQ(line.Text(), QStringLiteral("帧数：9999999999"));
  const QLabel* label = line.findChild<QLabel*>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), line.Text()) << "the text is a label's, drawn as one";
  EXPECT_EQ(label->size(), line.size()) << "the label fills the line";
  EXPECT_EQ(line.height(), line.fontMetrics().height()) << "one line high";

  QLabel plain;  // what the line saves
  EXPECT_GT(LayoutRequestsWhileRewriting(plain, [&](const QString& t) { plain.setText(t); }), 0);
}

}  // namespace
}  // namespace vornix
