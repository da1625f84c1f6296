#pragma once
// PCAN trace files that name their file version in a ";$FILEVERSION=" header:
// each version's column layout (1.0 to 1.3 with "N)" message numbers and fixed
// columns, 2.0 and 2.1 with the columns their ";$COLUMNS=" line lists). A file
// without the header whose column-header comment ("Message Number", "Time
// Offset (ms)", ... "Data Bytes (hex)") names the columns of a 1.x version is
// read as that version. Other files are read by trace_script's two layouts, or
// by the version whose columns a line has where those layouts would not read it.

#include <string>
#include <string_view>

#include "script/script_line.h"

namespace vornix {

enum class TraceVersion { None, V1_0, V1_1, V1_2, V1_3, V2_0, V2_1 };

// What the header lines of a trace file have said so far.
struct TraceFormat {
  TraceVersion version = TraceVersion::None;
  // The column letters of a 2.x file (N number, O offset, T type, B bus,
  // I identifier, d direction, R reserved, l length, L length code, D data);
  // empty: the version's default.
  std::string columns;
  // The column letters an unversioned file's column-header comment has named so far.
  std::string namedColumns;
};

// Reads a comment line (";" first) into `format` when it is a ";$FILEVERSION="
// or ";$COLUMNS=" header, or a line of the column-header comment; an unknown
// version leaves the file unversioned.
void ReadTraceHeader(std::string_view commentLine, TraceFormat& format);

// Reads one data line of a versioned file (format.version is not None). An
// identifier of 8 digits gives an extended frame (any 29-bit value), one of 4
// digits a standard frame when below 0x100; a remote request, an error,
// status or event line and a CAN FD frame yield no frame; the offset, when
// read, is kept so the line still waits.
ScriptLine ParseVersionedTraceLine(std::string_view line, const TraceFormat& format);

// Reads one data line of a file without a version header: with the version
// whose columns it has when it is of the 1.0 shape "N) offset ID DLC data"
// or has an 8-digit identifier, else with the two fixed layouts.
ScriptLine ParseUnversionedTraceLine(std::string_view line);

}  // namespace vornix
