#include "script/log_export.h"

#include <cmath>

#include "script/candump_script.h"
#include "script/line_scan.h"
#include "script/text_script.h"

namespace vornix {
namespace {

// The frame a log line records: "%.3f <S> " or "<R> ", two or four
// identifier bytes high first, ":", the data bytes.
std::optional<std::string> AsCandump(std::string_view line, size_t marker, int64_t clockStartEpochUs) {
  const std::optional<double> ms = LineScan(line.substr(0, marker)).Float();
  const size_t colon = line.find(':', marker);
  if (!ms || !std::isfinite(*ms) || *ms < 0 || colon == std::string_view::npos) return std::nullopt;
  LineScan idScan(line.substr(marker + 3, colon - marker - 3));
  uint32_t bytes[4];
  int count = 0;
  while (count < 4)
    if (const std::optional<uint32_t> b = idScan.Hex(2))
      bytes[count++] = *b & 0xFF;
    else
      break;
  if (count != 2 && count != 4) return std::nullopt;
  CanFrame frame;
  frame.format = count == 4 ? kExtendedFormat : kStandardFormat;
  for (int i = 0; i < count; ++i) frame.id[size_t(count - 1 - i)] = uint8_t(bytes[i]);
  frame.length = ReadDataField(TrimScriptSpace(line.substr(colon + 1)), frame.data.data(), kMaxFrameData);
  return FormatCandumpLine(clockStartEpochUs + int64_t(std::llround(double(*ms) * 1000.0)), kCandumpInterface, frame) +
         "\n";
}

}  // namespace

std::optional<std::string> ExportLogLine(std::string_view line, LogExport format, int64_t clockStartEpochUs) {
  const size_t sent = line.find("<S>");
  const size_t received = line.find("<R>");
  const bool sentOnly = format == LogExport::SentLines || format == LogExport::SentCandump;
  if (sent == std::string_view::npos && (sentOnly || received == std::string_view::npos)) return std::nullopt;
  const size_t marker = sent != std::string_view::npos ? sent : received;
  if (format == LogExport::SentLines || format == LogExport::AllLines) return std::string(line) + "\r\n";
  return AsCandump(line, marker, clockStartEpochUs);
}

}  // namespace vornix
