#include "rx/bus_monitor.h"

#include "rx/log_line_filter.h"

namespace vornix {

sim::LinkConfig MonitorLinkOf(std::string_view adapterKind, bool canFd, int baud) {
  sim::LinkConfig link;
  if (adapterKind == "485") {
    link.kind = sim::LinkKind::kSerial;
    link.nominalBitrate = baud > 0 ? uint32_t(baud) : 1;
    return link;
  }
  if (canFd && (adapterKind == "PCAN" || adapterKind == "USB-CANFD")) {
    link.kind = sim::LinkKind::kCanFd;
    link.dataBitrate = baud == 5000000 || baud == 4000000 || baud == 2000000 ? uint32_t(baud) : 1000000;
  }
  return link;
}

MonitorFormat FormatOnWire(const CanFrame& frame, const sim::LinkConfig& link) {
  const bool extended = frame.format == kExtendedFormat;
  const bool fd = link.kind == sim::LinkKind::kCanFd || frame.length > kClassicFrameData;
  if (fd) return extended ? MonitorFormat::FdExtended : MonitorFormat::FdStandard;
  return extended ? MonitorFormat::Extended : MonitorFormat::Standard;
}

void BusMonitor::Add(const LoggedFrame& logged) {
  const CanFrame& frame = logged.frame;
  const MonitorFormat format = FormatOnWire(frame, link_);
  const MonitorKey key{frame.Identifier(), format, logged.direction};
  auto [at, added] = index_.try_emplace(key.Packed(), rows_.size());
  if (added) {
    rows_.emplace_back();
    rows_.back().key = key;
  }
  MonitorRow& row = rows_[at->second];
  ++row.count;
  row.rate.Add(logged.timeUs, 1);
  row.length = frame.length;
  row.data = frame.data;
  row.lastUs = logged.timeUs;
  ++frames_;
  const bool fd = format == MonitorFormat::FdStandard || format == MonitorFormat::FdExtended;
  wireUs_.Add(logged.timeUs, sim::FrameDurationUs(frame, fd, link_));
}

void BusMonitor::AddLogText(std::string_view text) {
  ForEachLoggedFrame(text, [this](const LoggedFrame& frame) { Add(frame); });
}

void BusMonitor::Clear() {
  rows_.clear();
  index_.clear();
  wireUs_.Clear();
  frames_ = 0;
}

bool MonitorFilter::Matches(const MonitorKey& key) const {
  if (identifier && key.identifier != *identifier) return false;
  if (servo && int(key.identifier & 0xFF) != *servo) return false;
  return !direction || key.direction == *direction;
}

MonitorFilter MonitorFilter::FromTexts(std::string_view identifierHex, std::string_view servoDecimal,
                                       std::optional<LogDirection> direction) {
  MonitorFilter filter;
  filter.identifier = ReadTypedNumber(identifierHex, 16);
  if (const std::optional<uint32_t> servo = ReadTypedNumber(servoDecimal, 10); servo && *servo <= 255)
    filter.servo = int(*servo);
  filter.direction = direction;
  return filter;
}

}  // namespace vornix
