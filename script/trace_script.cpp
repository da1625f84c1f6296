/*
 * Turns one trace line into a ScriptLine by choosing a fixed layout, matching its steps from left
 * to right and judging the line by how many conversions succeeded. Nothing is kept between lines.
 * Values are stored as they are matched, so a line that breaks off early still carries what was
 * read before the break, its time stamp included.
 */
#include "script/trace_script.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "script/line_scan.h"

namespace vornix {
namespace {

// One step of a layout's scanf pattern; only conversions count as fields read.
enum class Step { Number, CloseParen, Offset, Integer, Word, Identifier, Dash, Data };

// Both layouts have six conversions ahead of their first Data step, which is what lets
// kTraceDataColumn serve for either; the parenthesis and the dash add none.
constexpr std::array kLayoutA = {Step::Number,     Step::CloseParen, Step::Offset,  Step::Integer, Step::Word,
                                 Step::Identifier, Step::Dash,       Step::Integer, Step::Data,    Step::Data,
                                 Step::Data,       Step::Data,       Step::Data,    Step::Data,    Step::Data,
                                 Step::Data,       Step::Data,       Step::Data};
constexpr std::array kLayoutB = {Step::Number,  Step::Offset, Step::Word, Step::Identifier, Step::Word,
                                 Step::Integer, Step::Data,   Step::Data, Step::Data,       Step::Data,
                                 Step::Data,    Step::Data,   Step::Data, Step::Data,       Step::Data};

std::span<const Step> Pattern(TraceLayout layout) {
  if (layout == TraceLayout::A) return kLayoutA;
  return kLayoutB;
}

// Matches the pattern as sscanf would and returns the number of conversions.
int Match(std::string_view text, std::span<const Step> pattern, ScriptLine& line) {
  LineScan scan(text);
  int fields = 0;
  int dataRead = 0;
  for (Step step : pattern) {
    switch (step) {
      case Step::CloseParen:
        if (!scan.Literal(')')) return fields;
        continue;
      case Step::Dash:
        scan.AtEnd();  // the blank before it in the pattern
        if (!scan.Literal('-')) return fields;
        continue;
      case Step::Number:
      case Step::Integer:
        if (!scan.Decimal()) return fields;
        break;
      case Step::Word:
        if (!scan.Word()) return fields;
        break;
      case Step::Offset:
        if (const std::optional<double> offset = scan.Float())
          line.timeStamp = *offset;
        else
          return fields;
        break;
      case Step::Identifier:
        if (const std::optional<uint32_t> id = scan.Hex(4))
          line.identifier = *id & 0xFFFF;
        else
          return fields;
        break;
      case Step::Data:
        if (const std::optional<uint32_t> byte = scan.Hex(2))
          line.data[dataRead++] = uint8_t(*byte);
        else
          return fields;
        break;
    }
    // Reached only by steps that leave the switch with break; the two literals use continue. In
    // layout A, "1) 12.5 1 Rx 0001 - 2 AA BB" gives 6 + 2 = 8.
    ++fields;
  }
  return fields;
}

}  // namespace

// A dash anywhere in the line picks A. UnversionedShape asks this function too, so both agree on a
// line's layout.
TraceLayout TraceLayoutFor(std::string_view trimmedLine) {
  return trimmedLine.find('-') != std::string_view::npos ? TraceLayout::A : TraceLayout::B;
}

ScriptLine ParseTraceLine(std::string_view raw) {
  ScriptLine line;
  if (!raw.empty() && raw.front() == ';') {
    line.kind = ScriptLineKind::Comment;
    return line;
  }
  const std::string_view text = TrimScriptSpace(raw);
  if (text.empty()) return line;
  line.fieldsRead = Match(text, Pattern(TraceLayoutFor(text)), line);
  line.kind = ScriptLineKind::NoFrame;
  if (line.timeStamp && !std::isfinite(*line.timeStamp)) {
    line.timeStamp.reset();  // no wait can be computed from it, and the line is refused
    line.noFrameReason = "time offset not finite";
    return line;
  }
  line.complete = line.fieldsRead > kTraceDataColumn;
  if (!line.complete) {
    line.noFrameReason = "too few columns read for a frame";
    return line;
  }
  // The count comes from the bytes matched, not from the length code, whose value Match drops.
  // Sixteen fields in layout A mean ten bytes, cut to 8.
  line.dataCount = uint8_t(std::min(line.fieldsRead - kTraceDataColumn, kMaxTraceFrameData));
  // 0x00FF gives a frame and 0x0100 does not, though the refused line keeps its data and count.
  if (line.identifier < kTraceIdentifierLimit)
    line.kind = ScriptLineKind::Frame;
  else
    line.noFrameReason = "identifier not below 0x100";
  return line;
}

}  // namespace vornix
