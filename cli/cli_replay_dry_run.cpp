// vornix-cli replay FILE --dry-run: what each line of a script yields (a frame,
// a wait, or why it gives none), read as a run would read it, without an
// adapter and without sending.

#include <cstdio>
#include <iostream>

#include "cli/cli_document.h"
#include "cli/cli_replay.h"
#include "ops/op_texts.h"
#include "script/recorded_pacing.h"
#include "script/script_file.h"
#include "script/script_reader.h"

namespace vornix::cli {
namespace {

using nlohmann::json;

// Writes the identifier, a "#" and the data bytes in hex: standard identifier 0x141 with bytes 9A
// 00 gives "141#9A00", and an extended identifier is padded to eight digits. The small buffer is
// reused for the bytes, which works because its text was already copied into `out`.
std::string FrameText(const ScriptLine& line) {
  char text[32];
  std::snprintf(text, sizeof text, line.format == kExtendedFormat ? "%08X#" : "%03X#", unsigned(line.identifier));
  std::string out = text;
  for (int i = 0; i < line.dataCount; ++i) {
    std::snprintf(text, sizeof text, "%02X", line.data[i]);
    out += text;
  }
  return out;
}

std::string Milliseconds(double ms) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f ms", ms);
  return text;
}

// What one line yields, in words and as a JSON entry.
struct LineReport {
  json entry;
  std::string text;
  // Parts are joined by commas in the order they are added, as in "delay 10 ms, frame 141#9A00".
  void Add(const std::string& part) { text += (text.empty() ? "" : ", ") + part; }
};

// Recorded families: the wait before the line, as the run's pacing computes it.
class DryPacing {
 public:
  struct Wait {
    double ms = 0;
    bool restart = false;  // no wait: the schedule starts (again) at this line
  };
  // A line without a recorded offset gives no wait and leaves the schedule untouched. Otherwise
  // the wait is the distance from the previous due time: dues of 10000 and 12500 us give 2.5 ms.
  std::optional<Wait> Next(const ScriptLine& line) {
    const std::optional<int64_t> offset = RecordedOffsetUs(line);
    if (!offset) return std::nullopt;
    const RecordedPacing::Due due = pacing_.Next(*offset);
    const int64_t dueUs = due.restart ? 0 : due.fromStartUs;
    const Wait wait{double(dueUs - lastDueUs_) / 1000.0, due.restart};
    lastDueUs_ = dueUs;
    return wait;
  }

 private:
  RecordedPacing pacing_;
  // Due time of the last line that had an offset, in microseconds from the start of the schedule.
  int64_t lastDueUs_ = 0;
};

// Empty lines and comments return before the pacing is asked, so they do not move the schedule.
// For the rest, timing comes first and then the frame or the reason for having none.
LineReport Describe(const ScriptLine& line, std::string_view text, ScriptFamily family, DryPacing& pacing) {
  LineReport report;
  if (line.kind == ScriptLineKind::Empty) {
    report.entry["yields"] = "empty";
    report.Add("empty");
    return report;
  }
  if (line.kind == ScriptLineKind::Comment) {
    // The test is on the raw text, since the reader gives headers and plain comments the same
    // kind.
    const bool header = text.substr(0, 2) == ";$";
    report.entry["yields"] = header ? "header" : "comment";
    report.Add(header ? "header" : "comment");
    return report;
  }
  if (IsRecordedFamily(family)) {
    // Asked before the line is known to yield a frame, so a skipped line with an offset still
    // moves the schedule, and the next wait counts from it.
    if (const std::optional<DryPacing::Wait> wait = pacing.Next(line)) {
      report.entry["wait_ms"] = wait->ms;
      report.entry["schedule_starts"] = wait->restart;
      report.Add(wait->restart ? "no wait (the schedule starts here)" : "wait " + Milliseconds(wait->ms));
    }
  } else {
    // Stamp and delay are independent here: a line may report both, one or neither.
    if (line.timeStamp) {
      report.entry["stamp_ms"] = *line.timeStamp;
      report.Add("stamp " + Milliseconds(*line.timeStamp));
    }
    if (line.delay) {
      report.entry["delay_ms"] = *line.delay;
      report.Add("delay " + std::to_string(*line.delay) + " ms");
    }
  }
  if (line.YieldsFrame()) {
    report.entry["yields"] = "frame";
    report.entry["frame"] = FrameText(line);
    report.Add("frame " + FrameText(line));
  } else {
    const char* reason = NoFrameReason(line, family);
    report.entry["yields"] = "skipped";
    report.entry["reason"] = reason;
    report.Add(std::string("skipped: ") + reason);
  }
  return report;
}

const char* VersionName(TraceVersion version) {
  // Indexed by the enum's value, so the order must match TraceVersion, and a version added there
  // needs its name here; otherwise the index runs past the table.
  constexpr const char* kNames[] = {"none", "1.0", "1.1", "1.2", "1.3", "2.0", "2.1"};
  return kNames[int(version)];
}

}  // namespace

// Each line's report goes out as it is read (a JSON line, or a line of the
// table), and the summary comes last: memory stays the same whatever the
// file's length.
int RunReplayDryRun(const Command& c, const Output& output) {
  json document{{"command", "replay"}, {"dry_run", true}, {"file", c.file}};
  std::string table;
  ScriptFile file;
  int cause = 0;
  int status = kExitOk;
  if (!file.Open(c.file, cause)) {
    char text[96];
    std::snprintf(text, sizeof text, op_texts::kFileMissing, cause);
    // The braces make a one-element array, which the back() call at the end relies on.
    document["messages"] = {text};
    table += text;
    status = kExitFile;
  } else {
    const ScriptFamily family = ChooseScriptFamily(c.file, file.FirstNonEmptyLine());
    // One reader and one pacing serve the whole file, because both carry state from line to line.
    ScriptReader reader(family);
    DryPacing pacing;
    ScriptTally tally;
    uint64_t lines = 0;
    std::string text;
    while (file.ReadLine(text)) {
      const ScriptLine line = reader.Read(text, c.servo);
      tally.Add(line);
      LineReport report = Describe(line, text, family, pacing);
      // Counted before printing, so numbering starts at 1; empty lines and comments count too,
      // which keeps the numbers in step with the file.
      ++lines;
      if (output.json) {
        report.entry["line"] = lines;
        std::cout << JsonLine(report.entry) << "\n";
      } else {
        std::cout << "line " << lines << ": " << report.text << "\n";
      }
    }
    document["family"] = ScriptFamilyName(family);
    // Asked after the loop, when the reader has been through the whole file.
    if (family == ScriptFamily::Trace) document["file_version"] = VersionName(reader.Trace().version);
    document["lines"] = lines;
    document["frames"] = tally.frames;
    document["unreadable_lines"] = tally.unreadable;
    table += std::string(ScriptFamilyName(family)) + " script" +
             (family == ScriptFamily::Trace ? std::string(", file version ") + VersionName(reader.Trace().version)
                                            : std::string()) +
             ": " + std::to_string(lines) + " lines, " + std::to_string(tally.frames) + " frames, " +
             std::to_string(tally.unreadable) + " lines unreadable\n";
    // A script with nothing to send is a file error although it could be read. An empty file also
    // has zero frames, so the line count is tested first to pick the right message.
    if (lines == 0 || tally.frames == 0) {
      char message[128];
      if (lines == 0)
        std::snprintf(message, sizeof message, "%s", op_texts::kScriptFileEmpty);
      else
        std::snprintf(message, sizeof message, op_texts::kScriptNoFrame,
                      static_cast<unsigned long long>(tally.unreadable));
      document["messages"] = {message};
      table += std::string(message) + "\n";
      status = kExitFile;
    }
  }
  // In JSON mode the line entries are already out and the document follows as the summary; its
  // error text is the last message, or empty when there is none.
  if (output.json)
    PrintDocument(document, status,
                  document.contains("messages") ? document["messages"].back().get<std::string>() : "");
  else
    std::cout << table;
  return status;
}

}  // namespace vornix::cli
