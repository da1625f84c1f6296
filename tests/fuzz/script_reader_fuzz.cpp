// libFuzzer target of one script reader (SCRIPT_READER: 0 text, 1 trace,
// 2 candump): the input is a file's bytes, read line by line as the replay
// reads it (traces with their header). Nothing may crash, hang or read out of bounds, and a frame the
// reader yields must be one the transport can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/candump_script.h"
#include "script/log_export.h"
#include "script/script_reader.h"
#include "script/text_script.h"
#include "script/trace_script.h"

namespace {

vornix::ScriptLine Read(std::string_view line, [[maybe_unused]] vornix::ScriptReader& trace) {
#if SCRIPT_READER == 0
  for (vornix::LogExport format : {vornix::LogExport::AllLines, vornix::LogExport::AllCandump})
    (void)vornix::ExportLogLine(line, format);
  return vornix::ParseTextLine(line, 7);
#elif SCRIPT_READER == 1
  // The file's header lines choose the layout of the lines after them.
  const vornix::ScriptLine read = trace.Read(line, 0);
  // A trace frame goes out with at most 8 bytes: standard below 0x100, or the
  // extended frame of an 8-digit identifier.
  const bool standard = read.format == vornix::kStandardFormat;
  if (read.YieldsFrame() && ((standard && read.identifier >= 0x100) || read.dataCount > 8)) std::abort();
  return read;
#else
  return vornix::ParseCandumpLine(line);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vornix::ScriptReader trace(vornix::ScriptFamily::Trace);
  for (size_t start = 0; start <= bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const vornix::ScriptLine line = Read(bytes.substr(start, end - start), trace);
    if (line.YieldsFrame() && line.dataCount > vornix::kMaxFrameData) std::abort();
    if (line.YieldsFrame() && line.format == vornix::kExtendedFormat && line.identifier > 0x1FFFFFFF) std::abort();
    start = end + 1;
  }
  return 0;
}
