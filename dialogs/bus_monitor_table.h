#pragma once
// The bus monitor's rows as a table model: a copy of the monitor's rows taken
// at each refresh (so a paused view stays as it was), sortable by the numbers
// behind each column, and the proxy that applies the monitor's filter.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <vector>

#include "rx/bus_monitor.h"

namespace vornix {

class BusMonitorTable : public QAbstractTableModel {
 public:
  enum Column { kDirection, kIdentifier, kFormat, kCount, kRate, kData, kTime, kColumns };

  using QAbstractTableModel::QAbstractTableModel;

  // Takes the monitor's rows and the rates at `nowUs`.
  void Show(const BusMonitor& monitor, int64_t nowUs);

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  const MonitorKey& Key(int row) const { return rows_[size_t(row)].row.key; }

 private:
  struct Shown {
    MonitorRow row;
    double rate = 0;
  };
  std::vector<Shown> rows_;
};

class BusMonitorProxy : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetFilter(const MonitorFilter& filter);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  MonitorFilter filter_;
};

}  // namespace vornix
