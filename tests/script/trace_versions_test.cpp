// Trace files that name their file version: each version's column layout,
// line by line and as whole fixture files, and files without the header read
// exactly as before.
#include "script/trace_versions.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "script/recorded_pacing.h"
#include "script/script_file.h"
#include "script/script_reader.h"
#include "script/trace_script.h"
#include "tests/support/script_line_bytes.h"

namespace vornix {
namespace {

using Kind = ScriptLineKind;

// Empty columns leave the version's own column order in force; a list given here stands for one
// read from a "$COLUMNS" header.
TraceFormat Format(TraceVersion version, std::string columns = {}) { return {version, std::move(columns), {}}; }

// One line, the format it is read with and the result. Unlike the plain trace table, this one also
// checks the identifier and data of lines that yield no frame, which shows how far reading got: a
// remote request keeps identifier 5, while status, error and CAN FD lines are refused with the
// identifier still 0.
struct VersionedCase {
  const char* what;
  TraceFormat format;
  std::string line;
  Kind kind;
  uint32_t identifier;
  std::vector<uint8_t> data;
  std::optional<double> offset;
  const char* reason;  // nullptr for a frame
};

TEST(VersionedTraceLine, TableOfLines) {
  using V = TraceVersion;
  // The number of digits and not the value decides the format: 00000002 is an extended frame with
  // identifier 2, 0002 a standard one. With the columns "NOTBIdRLD", the line "1 2.000 DT 1 0003
  // Tx - 1 5a" is taken letter by letter: number, offset, type, bus, identifier 0003, direction,
  // reserved, length 1 and data 5A. The 2.0 rows without a list have neither the bus nor the
  // reserved column.
  const std::vector<VersionedCase> cases = {
      {"1.0 frame",
       Format(V::V1_0),
       "     1)      1841  0002  2  a1 05",
       Kind::Frame,
       2,
       {0xA1, 0x05},
       1841.0,
       nullptr},
      {"1.0 needs the \")\"",
       Format(V::V1_0),
       "1 1841 0002 1 a1",
       Kind::NoFrame,
       0,
       {},
       {},
       "message number unreadable"},
      {"1.1 frame",
       Format(V::V1_1),
       "     7)      2501.3  Rx         0005  3  01 02 03",
       Kind::Frame,
       5,
       {1, 2, 3},
       2501.3,
       nullptr},
      {"1.1 status line",
       Format(V::V1_1),
       "     8)      2600.0  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY",
       Kind::NoFrame,
       0,
       {},
       2600.0,
       "status or event line"},
      {"1.1 remote request",
       Format(V::V1_1),
       "     9)      2700.0  Rx         0005  8  RTR",
       Kind::NoFrame,
       5,
       {},
       2700.0,
       "remote request"},
      {"1.2 bus column",
       Format(V::V1_2),
       "     1)         3.500 1  Tx        0007  1  ff",
       Kind::Frame,
       7,
       {0xFF},
       3.5,
       nullptr},
      {"1.3 ten bytes, eight sent",
       Format(V::V1_3),
       "     1)         1.000 1  Tx        0002 -  8    01 02 03 04 05 06 07 08 09 0a",
       Kind::Frame,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8},
       1.0,
       nullptr},
      {"1.3 reserved column must be \"-\"",
       Format(V::V1_3),
       "     1)         1.000 1  Tx        0002 x  1    01",
       Kind::NoFrame,
       2,
       {},
       1.0,
       "reserved column is not \"-\""},
      {"2.0 frame",
       Format(V::V2_0),
       "      1      1059.900 DT     0002 Rx 3  a1 e8 03",
       Kind::Frame,
       2,
       {0xA1, 0xE8, 0x03},
       1059.9,
       nullptr},
      {"2.0 CAN FD frame",
       Format(V::V2_0),
       "      2      1060.000 FB     0002 Rx 12 00 01 02 03 04 05 06 07 08 09 0a 0b",
       Kind::NoFrame,
       0,
       {},
       1060.0,
       "CAN FD frame"},
      {"2.0 hardware status",
       Format(V::V2_0),
       "      3      1061.000 ST          Rx    00 00 00 08",
       Kind::NoFrame,
       0,
       {},
       1061.0,
       "status or event line"},
      {"2.1 frame with reserved column",
       Format(V::V2_1),
       "      1         0.000 DT 1      0002 Tx -  3  a1 e8 03",
       Kind::Frame,
       2,
       {0xA1, 0xE8, 0x03},
       0.0,
       nullptr},
      {"2.1 eight digits below 256: the extended frame recorded",
       Format(V::V2_1),
       "      4        30.750 DT 1  00000002 Tx -  1  01",
       Kind::Frame,
       2,
       {1},
       30.75,
       nullptr},
      {"2.1 eight digits above 0x7FF",
       Format(V::V2_1),
       "      4        30.750 DT 1  18FF1234 Tx -  1  01",
       Kind::Frame,
       0x18FF1234,
       {1},
       30.75,
       nullptr},
      {"2.1 eight digits beyond 29 bits",
       Format(V::V2_1),
       "      4        30.750 DT 1  FFFFFFFF Tx -  1  01",
       Kind::NoFrame,
       0xFFFFFFFF,
       {1},
       30.75,
       "extended identifier beyond 29 bits"},
      {"1.0 eight digits", Format(V::V1_0), "     4)        30  00000002  1  01", Kind::Frame, 2, {1}, 30.0, nullptr},
      {"2.1 error frame",
       Format(V::V2_1),
       "      6        50.000 ER 1           Rx -  4  00 00 08 00",
       Kind::NoFrame,
       0,
       {},
       50.0,
       "error frame"},
      {"2.1 three-digit identifier",
       Format(V::V2_1),
       "      1         0.000 DT 1       002 Tx -  1  01",
       Kind::NoFrame,
       0,
       {},
       0.0,
       "identifier not 4 or 8 hex digits"},
      {"2.1 identifier 0x100",
       Format(V::V2_1),
       "      1         0.000 DT 1      0100 Tx -  1  a1",
       Kind::NoFrame,
       0x100,
       {0xA1},
       0.0,
       "identifier not below 0x100"},
      {"2.1 no data bytes: waits, sends nothing",
       Format(V::V2_1),
       "      1         5.000 DT 1      0002 Tx -  0",
       Kind::NoFrame,
       2,
       {},
       5.0,
       "no data bytes"},
      {"2.1 offset not finite",
       Format(V::V2_1),
       "      1           inf DT 1      0002 Tx -  1  01",
       Kind::NoFrame,
       0,
       {},
       {},
       "time offset not finite"},
      {"2.x columns in the order the header lists them",
       Format(V::V2_0, "NOTBIdRLD"),
       "      1         2.000 DT 1      0003 Tx -  1  5a",
       Kind::Frame,
       3,
       {0x5A},
       2.0,
       nullptr},
      {"empty line", Format(V::V2_1), "   ", Kind::Empty, 0, {}, {}, nullptr},
      {"comment", Format(V::V2_1), ";   |  Bus", Kind::Comment, 0, {}, {}, nullptr},
  };
  for (const VersionedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptLine line = ParseVersionedTraceLine(c.line, c.format);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.identifier, c.identifier);
    // Data serves for frames. For other lines the raw array is compared over as many bytes as the
    // row lists, so the row with identifier 0x100 can show that A1 was read although nothing is
    // sent. A row with an empty list checks no bytes in that case.
    EXPECT_EQ(
        line.YieldsFrame() ? Data(line) : std::vector<uint8_t>(line.data.begin(), line.data.begin() + c.data.size()),
        c.data);
    // Most refused lines still have an offset, because a run waits by it even when it sends
    // nothing. It is missing where the message number is unreadable or the offset is not finite.
    EXPECT_EQ(line.timeStamp, c.offset);
    // EXPECT_STREQ accepts two null pointers as equal and a null against a text as different, so
    // frames need no branch of their own.
    EXPECT_STREQ(line.noFrameReason, c.reason);
    // Eight digits give an extended frame; four digits a standard one, below 0x100 only.
    if (line.YieldsFrame()) {
      // Looks for eight hex digits between two spaces. Two-digit data bytes, four-digit
      // identifiers and offsets with a decimal point cannot match, which leaves the identifier
      // column.
      const bool eightDigits = std::regex_search(c.line, std::regex(" [0-9A-Fa-f]{8} "));
      EXPECT_EQ(line.format, eightDigits ? kExtendedFormat : kStandardFormat);
      if (!eightDigits) EXPECT_LT(line.identifier, kTraceIdentifierLimit);
    }
  }
}

TEST(VersionedTraceLine, HeaderLinesChooseTheFormat) {
  // One format is carried through the whole test, so the steps depend on their order: a refused
  // list is seen by the earlier one staying in place.
  TraceFormat format;
  ReadTraceHeader(";   Generated by PCAN-View", format);
  EXPECT_EQ(format.version, TraceVersion::None);
  // The trailing CR, left from a CR LF file, must not become part of the version.
  ReadTraceHeader(";$FILEVERSION=2.1\r", format);
  EXPECT_EQ(format.version, TraceVersion::V2_1);
  ReadTraceHeader(";$COLUMNS=N,O,T,I,d,l,D", format);
  EXPECT_EQ(format.columns, "NOTIdlD");
  // One unknown letter refuses the list as a whole; N, O and D are not taken from it.
  ReadTraceHeader(";$COLUMNS=N,O,X,D", format);
  EXPECT_EQ(format.columns, "NOTIdlD") << "a list with an unknown letter is not taken";
  ReadTraceHeader(";$COLUMNS=N,O,D,I", format);
  EXPECT_EQ(format.columns, "NOTIdlD") << "the data bytes come last";
  // The version falls back to None from 2.1 rather than keeping the last known one, so later lines
  // are not read with columns that may not fit them.
  ReadTraceHeader(";$FILEVERSION=3.0", format);
  EXPECT_EQ(format.version, TraceVersion::None) << "an unknown version is read as a file without the header";
}

// A file without the header, or with an unknown version, is read by the
// two layouts and the "-" rule, line for line as ParseTraceLine reads it.
TEST(VersionedTraceLine, FilesWithoutAKnownVersionKeepTheTwoLayouts) {
  const std::vector<std::string> lines = {
      "     1)         1.000 1  Rx        0002 -  3    a1 e8 03",
      "      1      1059.900 DT     0002 Rx 3  a1 e8 03",
      "     1)         0.0  Tx         0002  3  a1 e8 03",       // 1.1 without its header: nothing
      "      1         0.000 DT 1      0002 Tx -  3  a1 e8 03",  // 2.1 without its header: nothing
      "      4        30.750 DT 1  00000002 Rx 1  01",
  };
  // The two headers reach the same state by different ways: one names no version, the other names
  // one that is not known.
  for (const char* header : {"; no header", ";$FILEVERSION=0.9"}) {
    // A new reader for each header, because the reader remembers the format that its header lines
    // set.
    ScriptReader reader(ScriptFamily::Trace);
    EXPECT_EQ(reader.Read(header, 0).kind, Kind::Comment);
    for (const std::string& text : lines) {
      SCOPED_TRACE(text);
      const ScriptLine read = reader.Read(text, 0);
      const ScriptLine before = ParseTraceLine(text);
      EXPECT_EQ(read.kind, before.kind);
      // Comparing the fields read as well catches a line that is refused by both but at different
      // columns.
      EXPECT_EQ(read.fieldsRead, before.fieldsRead);
      EXPECT_EQ(read.identifier, before.identifier);
      EXPECT_EQ(Data(read), Data(before));
      EXPECT_EQ(read.timeStamp, before.timeStamp);
    }
  }
  // The comparison above would also pass if both readers gave the same wrong frame, so the lines
  // in 1.1 and 2.1 layout are checked by themselves.
  EXPECT_FALSE(ParseTraceLine(lines[2]).YieldsFrame());
  EXPECT_FALSE(ParseTraceLine(lines[3]).YieldsFrame());
}

// What one fixture file must give. The frames count leaves out the extended frame, so a file sends
// frames + 1 in all. The offsets cover sent and skipped lines alike: pcan_v11.trc has 3 + 1 frames
// and 3 skipped lines, which makes its 7 offsets.
struct FixtureCase {
  const char* name;
  std::vector<double> offsets;       // of every data line
  std::vector<const char*> skipped;  // why each line without a frame gives none
  size_t frames;                     // the first of the three standard frames every fixture holds
  uint32_t extended;                 // the identifier of its 8-digit line
};

using Sent = std::tuple<uint32_t, uint8_t, std::vector<uint8_t>>;  // identifier, format, data

// Hand-written files of each version hold the same traffic: three frames
// (two to servo 2, one to servo 5), identifier 0x100, an 8-digit identifier,
// a remote request and an error or status line. Regression: the 8-digit line
// gave no frame, although it records an extended frame.
TEST(TraceFixtures, EachFileVersionYieldsItsFramesAndWaits) {
  const char* kLimit = "identifier not below 0x100";
  const char* kRemote = "remote request";
  const std::vector<FixtureCase> cases = {
      {"pcan_v10.trc", {0, 10, 20, 30, 40, 60}, {kLimit, kRemote}, 3, 2},
      {"pcan_v11.trc", {0, 10.2, 20.5, 30.7, 40, 50, 60.1}, {kLimit, kRemote, "status or event line"}, 3, 2},
      {"pcan_v12.trc", {0, 10.25, 20.5, 30.75, 40, 50, 60.125}, {kLimit, kRemote, "error frame"}, 3, 2},
      {"pcan_v13.trc", {0, 10.25, 20.5, 30.75}, {kLimit}, 2, 0x18FF1234},
      {"pcan_v20.trc", {0, 10.25, 20.5, 30.75}, {kLimit}, 2, 0x18FF1234},
      {"pcan_v21.trc", {0, 10.25, 20.5, 30.75, 40, 50, 60.125}, {kLimit, kRemote, "error frame"}, 3, 2},
  };
  // The standard frames in file order. The 1.3 and 2.0 fixtures hold the first two, the others all
  // three.
  const std::vector<Sent> traffic = {{2, kStandardFormat, {0xA1, 0xE8, 0x03}},
                                     {2, kStandardFormat, {0xEE, 1, 2, 3, 4, 5, 6, 7}},
                                     {5, kStandardFormat, {1, 2}}};
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptFile file;
    int cause = 0;
    ASSERT_TRUE(file.Open(std::string(VORNIX_SCRIPT_FIXTURES) + "/" + c.name, cause));
    ScriptReader reader(ScriptFamily::Trace);
    std::vector<Sent> frames;
    std::vector<double> offsets;
    std::vector<std::string> skipped;
    ScriptTally tally;
    std::string text;
    while (file.ReadLine(text)) {
      // Comment lines must go through the reader too, and in file order, because they set the
      // version and columns used for the data lines after them.
      const ScriptLine line = reader.Read(text, 0);
      // Tallied before the comments are left out below, so the counts at the end also show that
      // the tally itself ignores them.
      tally.Add(line);
      if (line.kind == Kind::Comment) continue;
      ASSERT_TRUE(line.timeStamp) << "every data line waits by its offset: " << text;
      offsets.push_back(*line.timeStamp);
      if (line.YieldsFrame())
        frames.emplace_back(line.identifier, line.format, Data(line));
      else
        skipped.push_back(NoFrameReason(line, ScriptFamily::Trace));
    }
    // Without this a header that was not recognised could go unnoticed where the fallback layouts
    // happen to read the lines correctly.
    EXPECT_NE(reader.Trace().version, TraceVersion::None);
    EXPECT_EQ(offsets, c.offsets);
    // The extended frame stands between the second and the third standard frame in the files, so
    // the expected list is put together in that order.
    std::vector<Sent> expected(traffic.begin(), traffic.begin() + 2);
    expected.emplace_back(c.extended, kExtendedFormat, std::vector<uint8_t>{1});
    if (c.frames == 3) expected.push_back(traffic[2]);
    EXPECT_EQ(frames, expected);
    // Turned into strings so that the texts are compared and not the addresses of the literals.
    EXPECT_EQ(skipped, std::vector<std::string>(c.skipped.begin(), c.skipped.end()));
    EXPECT_EQ(tally.frames, c.frames + 1);
    EXPECT_EQ(tally.unreadable, c.skipped.size()) << "comments and headers are not counted";
    // The loop above has read to the end of the file; the tally has to start at the first line
    // again, also to meet the header before the data.
    file.Rewind();
    EXPECT_EQ(TallyScript(file, ScriptFamily::Trace, 0).frames, c.frames + 1) << "the start's look at the file";
  }
}

// Regression: a trace as converters write it, file version 1.0 without its
// ";$FILEVERSION" header ("N) offset ID DLC data"), yielded no frame at all.
// Its lines are read by their shape; 8-digit identifiers are extended frames
// there too, and an offset an hour in keeps its precision.
// What a fixture's lines give, read as a run reads them.
struct FixtureRead {
  // Taken from the reader after the last line, since a header comment may settle the version only
  // once several of its lines have been read.
  TraceVersion version = TraceVersion::None;
  std::vector<Sent> frames;
  std::vector<double> offsets;
  std::vector<std::string> skipped;  // why each line without a frame gives none
};

// Reads a whole fixture through one ScriptReader and returns what it gave. The check on opening is
// an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
FixtureRead ReadFixture(const char* name) {
  FixtureRead read;
  ScriptFile file;
  int cause = 0;
  EXPECT_TRUE(file.Open(std::string(VORNIX_SCRIPT_FIXTURES) + "/" + name, cause)) << name;
  ScriptReader reader(ScriptFamily::Trace);
  std::string text;
  while (file.ReadLine(text)) {
    const ScriptLine line = reader.Read(text, 0);
    if (line.kind == Kind::Comment) continue;
    // A data line without an offset does not stop the reading here. The caller notices it when it
    // compares the list of offsets.
    if (line.timeStamp) read.offsets.push_back(*line.timeStamp);
    if (line.YieldsFrame())
      read.frames.emplace_back(line.identifier, line.format, Data(line));
    else
      read.skipped.push_back(NoFrameReason(line, ScriptFamily::Trace));
  }
  read.version = reader.Trace().version;
  return read;
}

TEST(UnversionedTrace, LinesOfTheVersionOneShapeAndEightDigitIdentifiers) {
  const FixtureRead read = ReadFixture("pcan_v10_converter.trc");
  EXPECT_EQ(read.version, TraceVersion::V1_0) << "its column-header comment names 1.0's columns";
  // Five data lines: four frames and one skipped. The last stands at 3600000 ms, an hour into the
  // recording.
  EXPECT_EQ(read.offsets, (std::vector<double>{0, 10, 20, 30, 3600000}));
  EXPECT_EQ(read.frames, (std::vector<Sent>{{2, kStandardFormat, {0xA1, 0xE8, 0x03}},
                                            {2, kStandardFormat, {0xEE, 1, 2, 3, 4, 5, 6, 7}},
                                            {0x18FF1234, kExtendedFormat, {1}},
                                            {5, kStandardFormat, {1, 2}}}));
  EXPECT_EQ(read.skipped, std::vector<std::string>{"identifier not below 0x100"});

  // These lines go to ParseUnversionedTraceLine one at a time, with no header before them, so the
  // shape of the line is the only guide. They cover the 1.0 shape and both fixed layouts, with
  // extended identifiers in each.
  const struct {
    const char* line;
    uint32_t identifier;
    uint8_t format;
    double offset;
  } lines[] = {
      {"     4)        30  18FF1234  1  01", 0x18FF1234, kExtendedFormat, 30},  // 1.0 read by its shape alone
      {"     1)         1.000 1  Rx    18FF1234 -  1    01", 0x18FF1234, kExtendedFormat, 1.0},
      {"      1      1059.900 DT 18FF1234 Rx 1  01", 0x18FF1234, kExtendedFormat, 1059.9},
      {"     1)   3600000.1 1  Rx        0002 -  1    01", 2, kStandardFormat, 3600000.1},
      {"     2)   3600000.2 1  Rx        0002 -  1    01", 2, kStandardFormat, 3600000.2},
  };
  std::vector<int64_t> due;
  for (const auto& c : lines) {
    SCOPED_TRACE(c.line);
    const ScriptLine line = ParseUnversionedTraceLine(c.line);
    // An ASSERT, because the offset is dereferenced below and due must stay in step with the rows
    // for the subtraction after the loop.
    ASSERT_TRUE(line.YieldsFrame());
    EXPECT_EQ(line.identifier, c.identifier);
    EXPECT_EQ(line.format, c.format);
    EXPECT_EQ(line.timeStamp, c.offset);
    due.push_back(*RecordedOffsetUs(line));
  }
  // The last two rows are 3600000.1 and 3600000.2 ms. In that range neighbouring floats lie 0.25
  // ms apart, so a difference of 100 us needs the offset kept as a double up to the conversion.
  EXPECT_EQ(due[4] - due[3], 100) << "0.1 ms apart an hour in (single precision made it 0 or 250 us)";
}

// Regression: an unversioned trace of a layout whose lines the fixed layouts
// misread (1.2: a bus column and no "-") gave wrong frames. Its column-header
// comment names the version's columns, and the lines are read with them; a
// header that names no version's columns leaves the lines to their shape.
TEST(UnversionedTrace, ColumnHeaderCommentChoosesTheLayout) {
  const FixtureRead read = ReadFixture("pcan_v12_unversioned.trc");
  EXPECT_EQ(read.version, TraceVersion::V1_2);
  EXPECT_EQ(read.frames, (std::vector<Sent>{{2, kStandardFormat, {0xA1, 0xE8, 0x03}},
                                            {2, kStandardFormat, {0xEE, 1, 2, 3, 4, 5, 6, 7}},
                                            {0x18FF1234, kExtendedFormat, {1}},
                                            {5, kStandardFormat, {1, 2}}}));
  // Naming the remote request and the error frame depends on the type column, which comes after
  // the bus column in 1.2. Correct reasons therefore show that the columns were lined up, not just
  // that the lines were refused.
  EXPECT_EQ(read.skipped, (std::vector<std::string>{"identifier not below 0x100", "remote request", "error frame"}));

  // Each comment line names one column, in order from left to right. Letter case does not matter,
  // and "Data Length" serves as well as "Data Length Code". The last three give no version: a set
  // of columns that no version has, lines with no column name inside a comment, and the columns of
  // 1.0 without the message number.
  const struct {
    std::vector<const char*> comment;
    TraceVersion version;
  } headers[] = {
      {{";   Message Number", ";   |   Time Offset (ms)", ";   |   |   ID (hex)", ";   |   |   |   Data Length Code",
        ";   |   |   |   |   Data Bytes (hex) ..."},
       TraceVersion::V1_0},
      {{";   MESSAGE NUMBER", ";   |   Time Offset (ms)", ";   |   |   Type", ";   |   |   |   ID (hex)",
        ";   |   |   |   |   Data Length", ";   |   |   |   |   |   Data Bytes (hex) ..."},
       TraceVersion::V1_1},
      {{";   Message Number", ";   |   Time Offset (ms)", ";   |   |   Bus", ";   |   |   |   Type",
        ";   |   |   |   |   ID (hex)", ";   |   |   |   |   |   Reserved",
        ";   |   |   |   |   |   |   Data Length Code", ";   |   |   |   |   |   |   |   Data Bytes (hex) ..."},
       TraceVersion::V1_3},
      {{";   Message Number", ";   |   ID (hex)", ";   |   |   Data Bytes (hex) ..."}, TraceVersion::None},
      {{"", ";", ";   |", "   Message Number"}, TraceVersion::None},  // no comment, or no name in it
      {{";   Time Offset (ms)", ";   |   ID (hex)", ";   |   |   Data Length Code",
        ";   |   |   |   Data Bytes (hex) ..."},
       TraceVersion::None},
  };
  for (const auto& h : headers) {
    // A fresh format for each header, since the names build up from line to line and those of the
    // header before must not be added to.
    TraceFormat format;
    // The version is checked after the last line because the whole list decides: number and offset
    // open the 1.0, 1.1 and 1.3 headers alike, and the names after them tell the versions apart.
    for (const char* line : h.comment) ReadTraceHeader(line, format);
    EXPECT_EQ(format.version, h.version) << h.comment.front() << " ... " << h.comment.size() << " lines";
  }
}

}  // namespace
}  // namespace vornix
