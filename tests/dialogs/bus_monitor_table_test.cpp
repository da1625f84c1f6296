// The bus monitor's table model announces only the rows whose figures moved.
#include "dialogs/bus_monitor_table.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/support/frame_records.h"

namespace vornix {
namespace {

struct Announced {
  int firstRow, lastRow, firstColumn, lastColumn;
  bool operator==(const Announced&) const = default;
};

std::vector<Announced> Take(QSignalSpy& spy) {
  std::vector<Announced> seen;
  for (const QList<QVariant>& args : spy) {
    const auto from = args[0].value<QModelIndex>(), to = args[1].value<QModelIndex>();
    seen.push_back({from.row(), to.row(), from.column(), to.column()});
  }
  spy.clear();
  return seen;
}

TEST(BusMonitorTable, AnnouncesOnlyTheRowsWhoseCountOrRateMoved) {
  BusMonitor monitor;
  BusMonitorTable table;
  QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
  for (uint32_t id : {1, 2, 3, 4}) monitor.Add({1'000, LogDirection::Received, Frame(id, {0xEE})});
  table.Show(monitor, 1'000);
  ASSERT_EQ(table.rowCount(), 4);
  EXPECT_TRUE(Take(changed).empty()) << "new rows are inserted, not changed";

  // Rows 1 and 2 (identifiers 2, 3) get a frame each; 0 and 3 stay as they were.
  for (uint32_t id : {2, 3}) monitor.Add({2'000, LogDirection::Received, Frame(id, {0xEE})});
  table.Show(monitor, 2'000);
  const int count = BusMonitorTable::kCount, time = BusMonitorTable::kTime;
  EXPECT_EQ(Take(changed), (std::vector<Announced>{{1, 2, count, time}}));
  table.Show(monitor, 2'000);
  EXPECT_TRUE(Take(changed).empty()) << "nothing moved";
  EXPECT_EQ(table.data(table.index(2, count), Qt::DisplayRole).toULongLong(), 2u);

  // Later the frames are in the last whole second: the rates moved with no new frame,
  // and each row is shown again, in one run; later still they have fallen to 0.
  const int rate = BusMonitorTable::kRate;
  table.Show(monitor, 500'000);
  EXPECT_EQ(Take(changed), (std::vector<Announced>{{0, 3, count, time}}));
  EXPECT_EQ(table.data(table.index(1, rate), Qt::DisplayRole).toString(), "2");
  table.Show(monitor, 5'000'000);
  EXPECT_EQ(Take(changed), (std::vector<Announced>{{0, 3, count, time}}));
  EXPECT_EQ(table.data(table.index(1, rate), Qt::DisplayRole).toString(), "0");

  // Cleared and filled anew with other identifiers: the table starts again.
  monitor.Clear();
  for (uint32_t id : {7, 8, 9, 10, 11}) monitor.Add({6'000'000, LogDirection::Received, Frame(id, {0xEE})});
  table.Show(monitor, 6'000'000);
  EXPECT_EQ(reset.size(), 1);
  ASSERT_EQ(table.rowCount(), 5);
  EXPECT_EQ(table.Key(0).identifier, 7u);
}

}  // namespace
}  // namespace vornix
