#pragma once
// "总线监视": a non-modal window with one row per identifier, format and
// direction (count, rate, last data and time), sortable and filtered, the bus
// load, the ring's dropped frames and the adapter's refusals. It counts the
// log text the main window hands it while it is shown; hidden, it gets none.

#include <cstdint>
#include <functional>
#include <string_view>

#include "dialogs/shown_view.h"
#include "rx/bus_monitor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableView;

namespace vornix {

class BusMonitorTable;
class BusMonitorProxy;
class StatusLine;

struct BusMonitorCounters {
  std::function<uint64_t()> droppedFrames;  // the receive ring's
  std::function<uint64_t()> refusedFrames;  // frames the adapter did not take
};

class BusMonitorDialog : public ShownView {
  Q_OBJECT
 public:
  BusMonitorDialog(BusMonitorCounters counters, QWidget* parent = nullptr);
  ~BusMonitorDialog() override;

  // The link the load is reckoned for.
  void SetLink(const sim::LinkConfig& link);
  // A block of log text as the window moved it.
  void AddLogText(std::string_view text) { monitor_.AddLogText(text); }
  // Shows the counts as they are now (the timer does so five times a second).
  void Refresh();

  const BusMonitor& Monitor() const { return monitor_; }
  QTableView* Table() const { return table_; }
  // Rows shown after the filter.
  int ShownRows() const;
  QString LoadText() const;

 private:
  void Tick() override { Refresh(); }
  void ApplyFilter();
  void Clear();

  BusMonitorCounters counters_;
  BusMonitor monitor_;
  BusMonitorTable* rows_;
  BusMonitorProxy* proxy_;
  QTableView* table_;
  QLineEdit* identifierFilter_;
  QLineEdit* servoFilter_;
  QComboBox* directionFilter_;
  QCheckBox* pause_;
  StatusLine* load_;  // rewritten five times a second
};

}  // namespace vornix
