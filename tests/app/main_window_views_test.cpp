// The bus monitor and the live plots opened on the bench: three servos stream,
// the monitor's rows and the plot's curves fill, and a hidden view is fed nothing.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>

#include "dialogs/bus_monitor_dialog.h"
#include "dialogs/live_plot_dialog.h"
#include "dialogs/log_view.h"
#include "tests/support/bench_window.h"

namespace vornix {
namespace {

using namespace main_ids;

// Runs the window's event loop until `done` holds or `ms` have passed.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

QStringList Column(QTableView* table, int column) {
  QStringList texts;
  for (int row = 0; row < table->model()->rowCount(); ++row)
    texts << table->model()->index(row, column).data().toString();
  return texts;
}

TEST(BenchViews, MonitorRowsAndPlotCurvesFillWhileTheServosStream) {
  BenchWindow bench;
  bench.Connect();
  bench.window->OpenBusMonitor();
  bench.window->OpenLivePlot();
  BusMonitorDialog* monitor = bench.window->BusMonitor();
  LivePlotDialog* plot = bench.window->LivePlot();
  ASSERT_TRUE(monitor && plot);
  EXPECT_EQ(monitor->Table()->accessibleDescription(), "bus-monitor");
  bool livePlotDescribed = false;
  for (QWidget* w : plot->findChildren<QWidget*>()) livePlotDescribed |= w->accessibleDescription() == "live-plot";
  EXPECT_TRUE(livePlotDescribed);

  // "仅plotjuggler": every servo streams, and every servo's status is decoded.
  bench.window->OnOptionToggled(1087);
  bench.window->ToggleAnglePrint();
  QTableView* table = monitor->Table();
  ASSERT_TRUE(WaitUntil([&] {
    monitor->Refresh();
    const QStringList ids = Column(table, 1);
    return ids.contains("001") && ids.contains("002") && ids.contains("003") && Column(table, 0).contains("发送");
  })) << Column(table, 1).join(' ').toStdString();
  // About 1,000 frames a second from each servo, once a whole second has passed.
  ASSERT_TRUE(WaitUntil([&] {
    monitor->Refresh();
    const QStringList directions = Column(table, 0), rates = Column(table, 4);
    int streaming = 0;
    for (int row = 0; row < directions.size(); ++row)
      streaming += directions[row] == "接收" && rates[row].toInt() >= 500;
    return streaming == 3;
  })) << Column(table, 4).join(' ').toStdString();
  ASSERT_TRUE(WaitUntil([&] {
    plot->Redraw();
    for (int servo = 1; servo <= 3; ++servo)
      for (PlotQuantity q : {PlotQuantity::Position, PlotQuantity::Speed, PlotQuantity::Current, PlotQuantity::Force})
        if (plot->CurvePoints(servo, q) < 20) return false;
    return true;
  }));
  EXPECT_TRUE(monitor->LoadText().startsWith("总线负载：")) << monitor->LoadText().toStdString();

  // Filtered by servo and direction.
  auto* servoFilter = monitor->findChild<QLineEdit*>("servoFilter");
  ASSERT_TRUE(servoFilter);
  servoFilter->setText("2");
  monitor->Refresh();
  EXPECT_EQ(Column(table, 1), QStringList{"002"}) << "servo 2 received; the start went to servo 0";
  servoFilter->clear();

  // The visible data and the picture.
  const QString csv = bench.folder.filePath("plot.csv"), png = bench.folder.filePath("plot.png");
  ASSERT_TRUE(plot->ExportCsv(csv));
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(lines.front(), "time_ms,servo,position_deg,speed,current,force");
  EXPECT_GT(lines.size(), 100);
  for (const char* servo : {",1,", ",2,", ",3,"}) EXPECT_TRUE(lines.filter(servo).size() > 10) << servo;
  ASSERT_TRUE(plot->ExportPng(png));
  EXPECT_GT(QImage(png).width(), 100);

  // Hidden, neither view is fed.
  monitor->hide();
  plot->hide();
  const uint64_t counted = monitor->Monitor().FrameCount();
  const size_t kept = plot->Samples().Ring(1)->Size();
  // As long as it takes the log timer to move another 2,000 lines of the
  // streaming into the log view, on a busy machine too.
  LogView* log = bench.Controls().As<LogView>(kLogView);
  const size_t logged = log->LineCount();
  ASSERT_TRUE(WaitUntil([&] { return log->LineCount() >= logged + 2000; }, 60000)) << log->LineCount();
  EXPECT_EQ(monitor->Monitor().FrameCount(), counted);
  EXPECT_EQ(plot->Samples().Ring(1)->Size(), kept);
  bench.window->ToggleAnglePrint();
}

}  // namespace
}  // namespace vornix
