/*
 * Shows the bus traffic as a filtered, sortable table above a status line. Log text is counted in
 * the monitor, a timer calls Refresh, and Refresh copies the counts into the table model, which
 * the view sees through the filtering proxy. Times passed to the monitor are shifted back by the
 * feed lag, so rows and load refer to the same moment.
 */
#include "dialogs/bus_monitor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "dialogs/bus_monitor_table.h"
#include "dialogs/status_line.h"
#include "transport/clock.h"

namespace vornix {
namespace {

constexpr int kRefreshMs = 200;
// The log reaches the monitor up to a log-timer period late: the rates are
// taken that much in the past, so the newest second is whole.
constexpr int64_t kFeedLagUs = 200'000;

// Rates are given in Mbit/s except for serial. A CAN FD link with a data bitrate of 0 shows its
// nominal rate twice: 1000000 and 0 give "CAN FD 1/1 Mbit/s".
QString LinkText(const sim::LinkConfig& link) {
  switch (link.kind) {
    case sim::LinkKind::kSerial:
      return QStringLiteral("485 %1 Bd").arg(link.nominalBitrate);
    case sim::LinkKind::kCanFd:
      return QStringLiteral("CAN FD %1/%2 Mbit/s")
          .arg(link.nominalBitrate / 1e6)
          .arg((link.dataBitrate ? link.dataBitrate : link.nominalBitrate) / 1e6);
    case sim::LinkKind::kClassicCan:
      break;
  }
  return QStringLiteral("CAN %1 Mbit/s").arg(link.nominalBitrate / 1e6);
}

}  // namespace

BusMonitorDialog::BusMonitorDialog(BusMonitorCounters counters, QWidget* parent)
    : ShownView(kRefreshMs, parent),
      counters_(std::move(counters)),
      rows_(new BusMonitorTable(this)),
      proxy_(new BusMonitorProxy(this)),
      table_(new QTableView(this)),
      identifierFilter_(new QLineEdit(this)),
      servoFilter_(new QLineEdit(this)),
      directionFilter_(new QComboBox(this)),
      pause_(new QCheckBox(QStringLiteral("暂停"), this)),
      load_(new StatusLine(this)) {
  setWindowTitle(QStringLiteral("总线监视"));

  identifierFilter_->setObjectName(QStringLiteral("identifierFilter"));
  servoFilter_->setObjectName(QStringLiteral("servoFilter"));
  directionFilter_->setObjectName(QStringLiteral("directionFilter"));
  identifierFilter_->setPlaceholderText(QStringLiteral("十六进制"));
  identifierFilter_->setMaximumWidth(110);
  servoFilter_->setPlaceholderText(QStringLiteral("1-255"));
  servoFilter_->setMaximumWidth(70);
  // ApplyFilter goes by these positions: 0 both directions, 1 sent, 2 received. Reordering the
  // entries means changing it as well.
  directionFilter_->addItems({QStringLiteral("全部"), QStringLiteral("发送"), QStringLiteral("接收")});
  auto* clear = new QPushButton(QStringLiteral("清除"), this);
  auto* filters = new QHBoxLayout;
  filters->addWidget(new QLabel(QStringLiteral("标识符："), this));
  filters->addWidget(identifierFilter_);
  filters->addWidget(new QLabel(QStringLiteral("舵机："), this));
  filters->addWidget(servoFilter_);
  filters->addWidget(new QLabel(QStringLiteral("方向："), this));
  filters->addWidget(directionFilter_);
  filters->addStretch();
  filters->addWidget(pause_);
  filters->addWidget(clear);

  proxy_->setSourceModel(rows_);
  // Sorts by the values under Qt::UserRole, not by the displayed text, in which "10" would come
  // before "9".
  proxy_->setSortRole(Qt::UserRole);
  // Rows are filtered and sorted again as the counts change, without a call from here.
  proxy_->setDynamicSortFilter(true);
  table_->setModel(proxy_);
  table_->setAccessibleDescription(QStringLiteral("bus-monitor"));
  table_->setSortingEnabled(true);
  table_->sortByColumn(BusMonitorTable::kIdentifier, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  // The spare width goes to the data column instead of the last one.
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setSectionResizeMode(BusMonitorTable::kData, QHeaderView::Stretch);
  table_->setColumnWidth(BusMonitorTable::kDirection, 50);
  table_->setColumnWidth(BusMonitorTable::kFormat, 110);
  table_->setColumnWidth(BusMonitorTable::kTime, 110);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(table_);
  layout->addWidget(load_);
  resize(860, 420);

  // Connected after the combo box is filled, because adding its first entry changes the current
  // index and would already call ApplyFilter.
  connect(identifierFilter_, &QLineEdit::textChanged, this, &BusMonitorDialog::ApplyFilter);
  connect(servoFilter_, &QLineEdit::textChanged, this, &BusMonitorDialog::ApplyFilter);
  connect(directionFilter_, &QComboBox::currentIndexChanged, this, &BusMonitorDialog::ApplyFilter);
  connect(clear, &QPushButton::clicked, this, &BusMonitorDialog::Clear);
  // Fills the status line at once, so it is not blank until the first tick; it needs the widgets
  // and models built above.
  Refresh();
}

BusMonitorDialog::~BusMonitorDialog() = default;

// The new link shows in the status line at the next Refresh.
void BusMonitorDialog::SetLink(const sim::LinkConfig& link) { monitor_.SetLink(link); }

void BusMonitorDialog::Refresh() {
  const int64_t now = elapsed_us() - kFeedLagUs;
  // Pausing freezes the rows alone: the monitor goes on counting, and load and totals below stay
  // current. Unticking it brings the table up to date at the next refresh.
  if (!pause_->isChecked()) rows_->Show(monitor_, now);
  // Either counter may be left unset and then shows 0; calling an empty std::function would throw.
  const uint64_t dropped = counters_.droppedFrames ? counters_.droppedFrames() : 0;
  const uint64_t refused = counters_.refusedFrames ? counters_.refusedFrames() : 0;
  load_->SetText(QStringLiteral("总线负载：%1 %（%2）    帧数：%3    丢帧：%4    发送失败：%5")
                     .arg(monitor_.BusLoadPercent(now), 0, 'f', 1)
                     .arg(LinkText(monitor_.Link()))
                     .arg(qulonglong(monitor_.FrameCount()))
                     .arg(qulonglong(dropped))
                     .arg(qulonglong(refused)));
}

int BusMonitorDialog::ShownRows() const { return proxy_->rowCount(); }

QString BusMonitorDialog::LoadText() const { return load_->Text(); }

void BusMonitorDialog::ApplyFilter() {
  // Stays empty for the first entry, which sets no condition on the direction.
  std::optional<LogDirection> direction;
  if (directionFilter_->currentIndex() == 1) direction = LogDirection::Sent;
  if (directionFilter_->currentIndex() == 2) direction = LogDirection::Received;
  proxy_->SetFilter(
      MonitorFilter::FromTexts(identifierFilter_->text().toStdString(), servoFilter_->text().toStdString(), direction));
}

void BusMonitorDialog::Clear() {
  monitor_.Clear();
  // Shown directly because Refresh leaves the rows alone while paused; without this the old rows
  // would stay on screen after clearing.
  rows_->Show(monitor_, elapsed_us() - kFeedLagUs);
  Refresh();
}

}  // namespace vornix
