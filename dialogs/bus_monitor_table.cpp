/*
 * Copies a monitor's rows into a Qt table model and tells attached views only what moved. Show is
 * what fills rows_; data and Key read that copy, so the display stays still until Show runs again.
 * Each cell has a display text and, under Qt::UserRole, a raw value to sort by. The proxy hands
 * each source row's key to its filter, so its source model must be a BusMonitorTable.
 */
#include "dialogs/bus_monitor_table.h"

#include <algorithm>

namespace vornix {
namespace {

QString FormatText(MonitorFormat format) {
  switch (format) {
    case MonitorFormat::Standard:
      return QStringLiteral("标准帧");
    case MonitorFormat::Extended:
      return QStringLiteral("扩展帧");
    case MonitorFormat::FdStandard:
      return QStringLiteral("CAN FD 标准帧");
    case MonitorFormat::FdExtended:
      return QStringLiteral("CAN FD 扩展帧");
  }
  return {};
}

bool IsExtended(MonitorFormat format) {
  return format == MonitorFormat::Extended || format == MonitorFormat::FdExtended;
}

QString DataText(const MonitorRow& row) {
  static constexpr char kHex[] = "0123456789abcdef";
  QString text;
  // Two digits and a space per byte, one character more than needed because the first byte gets no
  // space.
  text.reserve(row.length * 3);
  for (int i = 0; i < row.length; ++i) {
    if (i) text += QLatin1Char(' ');
    text += QLatin1Char(kHex[row.data[size_t(i)] >> 4]);
    text += QLatin1Char(kHex[row.data[size_t(i)] & 15]);
  }
  return text;
}

}  // namespace

void BusMonitorTable::Show(const BusMonitor& monitor, int64_t nowUs) {
  const std::vector<MonitorRow>& rows = monitor.Rows();
  const auto sameKey = [](const Shown& shown, const MonitorRow& row) { return shown.row.key == row.key; };
  // The size test must come first: std::equal reads as many elements from rows as rows_ holds and
  // would run past the end of a shorter list.
  if (rows.size() < rows_.size() || !std::equal(rows_.begin(), rows_.end(), rows.begin(), sameKey)) {
    // cleared: rows only grow at the end otherwise
    beginResetModel();
    // With rows_ empty, `before` becomes 0 below and the whole new list goes through the insert
    // path.
    rows_.clear();
    endResetModel();
  }
  const size_t before = rows_.size();
  // Qt wants this call before the size changes, with an inclusive last row: growing from 3 to 5
  // rows announces 3 to 4.
  if (rows.size() > before) beginInsertRows({}, int(before), int(rows.size()) - 1);
  rows_.resize(rows.size());
  // Only the rows whose count or rate moved are announced, each run of them
  // once, and only the columns after the key: a quiet row is not painted again.
  std::vector<std::pair<int, int>> moved;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Shown shown{rows[i], BusMonitor::RatePerSecond(rows[i], nowUs)};
    // New rows are left out, since the insertion already announces them.
    if (i < before && (shown.row.count != rows_[i].row.count || shown.rate != rows_[i].rate)) {
      // Extends the current run when this row follows it directly: changed rows 2, 3 and 5 become
      // (2, 3) and (5, 5).
      if (!moved.empty() && moved.back().second == int(i) - 1)
        moved.back().second = int(i);
      else
        moved.emplace_back(int(i), int(i));
    }
    rows_[i] = shown;
  }
  if (rows.size() > before) endInsertRows();
  // Sent after endInsertRows, so a view that answers by calling data finds every row stored.
  for (const auto& [first, last] : moved) emit dataChanged(index(first, kCount), index(last, kColumns - 1));
}

QVariant BusMonitorTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
  const Shown& shown = rows_[size_t(index.row())];
  const MonitorRow& row = shown.row;
  const bool sent = row.key.direction == LogDirection::Sent;
  if (role == Qt::UserRole) {  // what the column sorts by
    switch (index.column()) {
      case kDirection:
        return sent ? 0 : 1;
      case kIdentifier:
        return qulonglong(row.key.identifier);
      case kFormat:
        return int(row.key.format);
      case kCount:
        return qulonglong(row.count);
      case kRate:
        return shown.rate;
      case kData:
        // Two lowercase digits per byte make the text order follow the byte order.
        return DataText(row);
      case kTime:
        return qlonglong(row.lastUs);
    }
  }
  if (role == Qt::TextAlignmentRole && (index.column() == kCount || index.column() == kRate || index.column() == kTime))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kDirection:
      return sent ? QStringLiteral("发送") : QStringLiteral("接收");
    case kIdentifier:
      // Hex padded to the identifier's width: 0x1a shows as 01a in a standard frame and as
      // 0000001a in an extended one.
      return QStringLiteral("%1").arg(row.key.identifier, IsExtended(row.key.format) ? 8 : 3, 16, QLatin1Char('0'));
    case kFormat:
      return FormatText(row.key.format);
    case kCount:
      return qulonglong(row.count);
    case kRate:
      return QString::number(shown.rate, 'f', 0);
    case kData:
      return DataText(row);
    case kTime:
      // Microseconds shown as milliseconds: 1234567 gives 1234.567.
      return QString::number(double(row.lastUs) / 1000.0, 'f', 3);
  }
  return {};
}

QVariant BusMonitorTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[kColumns] = {"方向",         "标识符",   "格式",         "次数",
                                                "速率 (帧/秒)", "最后数据", "最后时间 (ms)"};
  return section >= 0 && section < kColumns ? QString::fromUtf8(kTitles[section]) : QVariant();
}

void BusMonitorProxy::SetFilter(const MonitorFilter& filter) {
  filter_ = filter;
  // Makes Qt ask filterAcceptsRow again; without it rows would stay shown or hidden by the
  // previous filter.
  invalidateFilter();
}

bool BusMonitorProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  return filter_.Matches(static_cast<const BusMonitorTable*>(sourceModel())->Key(sourceRow));
}

}  // namespace vornix
