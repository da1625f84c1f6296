#include "dialogs/bus_monitor_table.h"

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
  if (rows.size() < rows_.size()) {  // cleared
    beginResetModel();
    rows_.clear();
    endResetModel();
  }
  const size_t before = rows_.size();
  if (rows.size() > before) beginInsertRows({}, int(before), int(rows.size()) - 1);
  rows_.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) rows_[i] = {rows[i], BusMonitor::RatePerSecond(rows[i], nowUs)};
  if (rows.size() > before) endInsertRows();
  // A row's direction, identifier and format are its key: only the columns after them change.
  if (before > 0) emit dataChanged(index(0, kCount), index(int(before) - 1, kColumns - 1));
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
  invalidateFilter();
}

bool BusMonitorProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  return filter_.Matches(static_cast<const BusMonitorTable*>(sourceModel())->Key(sourceRow));
}

}  // namespace vornix
