#pragma once
// The bus monitor's counting: one row per identifier, frame format and
// direction with its count, rate and last data, and the bus load from each
// frame's time on the wire at the link's bit rates. Fed with the log text the
// window moves anyway, so it costs nothing while nobody looks.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rx/log_line_reader.h"
#include "rx/rate_window.h"
#include "sim/bus_timing.h"

namespace vornix {

enum class MonitorFormat : uint8_t { Standard, Extended, FdStandard, FdExtended };

struct MonitorKey {
  uint32_t identifier = 0;
  MonitorFormat format = MonitorFormat::Standard;
  LogDirection direction = LogDirection::Received;

  bool operator==(const MonitorKey&) const = default;
  uint64_t Packed() const { return uint64_t(identifier) | uint64_t(format) << 32 | uint64_t(direction) << 40; }
};

struct MonitorRow {
  MonitorKey key;
  uint64_t count = 0;
  RateWindow rate;
  uint8_t length = 0;
  std::array<uint8_t, kMaxFrameData> data{};
  int64_t lastUs = 0;
};

// The link's rates for an adapter kind: "485" at its baud rate; a CAN FD link
// (the "CANFD" option on a kind that has it) at 1 Mbit/s nominal and the data
// rate its baud value chooses; every other kind classic CAN at 1 Mbit/s.
sim::LinkConfig MonitorLinkOf(std::string_view adapterKind, bool canFd, int baud);

// The format a frame had on the wire: every frame of an FD link goes as an FD frame.
MonitorFormat FormatOnWire(const CanFrame& frame, const sim::LinkConfig& link);

class BusMonitor {
 public:
  explicit BusMonitor(sim::LinkConfig link = {}) : link_(link) {}

  void SetLink(const sim::LinkConfig& link) { link_ = link; }
  const sim::LinkConfig& Link() const { return link_; }

  void Add(const LoggedFrame& logged);
  // Every frame line of a block of log text; other text is passed over.
  void AddLogText(std::string_view text);
  void Clear();

  const std::vector<MonitorRow>& Rows() const { return rows_; }
  // Frames of a row in the last whole second.
  static double RatePerSecond(const MonitorRow& row, int64_t nowUs) { return double(row.rate.LastSecond(nowUs)); }
  // Share of the last whole second the frames of both directions held the wire, in percent.
  double BusLoadPercent(int64_t nowUs) const { return double(wireUs_.LastSecond(nowUs)) / 1e4; }
  uint64_t FrameCount() const { return frames_; }

 private:
  sim::LinkConfig link_;
  std::vector<MonitorRow> rows_;
  std::unordered_map<uint64_t, size_t> index_;
  RateWindow wireUs_;
  uint64_t frames_ = 0;
};

// Which rows the monitor shows: an identifier, a servo (identifier byte 0)
// and a direction, each unset for all.
struct MonitorFilter {
  std::optional<uint32_t> identifier;
  std::optional<int> servo;
  std::optional<LogDirection> direction;

  bool Matches(const MonitorKey& key) const;
  // The filter box texts: identifier in hex ("105" or "0x105"), servo in
  // decimal; empty or unreadable text filters nothing.
  static MonitorFilter FromTexts(std::string_view identifierHex, std::string_view servoDecimal,
                                 std::optional<LogDirection> direction);
};

}  // namespace vornix
