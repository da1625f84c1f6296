// Trace files that name their file version: each version's column layout,
// line by line and as whole fixture files, and files without the header read
// exactly as before.
#include "script/trace_versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_file.h"
#include "script/script_reader.h"
#include "script/trace_script.h"

namespace vornix {
namespace {

using Kind = ScriptLineKind;

std::vector<uint8_t> Data(const ScriptLine& line) { return {line.data.begin(), line.data.begin() + line.dataCount}; }

TraceFormat Format(TraceVersion version, std::string columns = {}) { return {version, std::move(columns)}; }

struct VersionedCase {
  const char* what;
  TraceFormat format;
  std::string line;
  Kind kind;
  uint32_t identifier;
  std::vector<uint8_t> data;
  std::optional<float> offset;
  const char* reason;  // nullptr for a frame
};

TEST(VersionedTraceLine, TableOfLines) {
  using V = TraceVersion;
  const std::vector<VersionedCase> cases = {
      {"1.0 frame",
       Format(V::V1_0),
       "     1)      1841  0002  2  a1 05",
       Kind::Frame,
       2,
       {0xA1, 0x05},
       1841.0f,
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
       2501.3f,
       nullptr},
      {"1.1 status line",
       Format(V::V1_1),
       "     8)      2600.0  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY",
       Kind::NoFrame,
       0,
       {},
       2600.0f,
       "status or event line"},
      {"1.1 remote request",
       Format(V::V1_1),
       "     9)      2700.0  Rx         0005  8  RTR",
       Kind::NoFrame,
       5,
       {},
       2700.0f,
       "remote request"},
      {"1.2 bus column",
       Format(V::V1_2),
       "     1)         3.500 1  Tx        0007  1  ff",
       Kind::Frame,
       7,
       {0xFF},
       3.5f,
       nullptr},
      {"1.3 ten bytes, eight sent",
       Format(V::V1_3),
       "     1)         1.000 1  Tx        0002 -  8    01 02 03 04 05 06 07 08 09 0a",
       Kind::Frame,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8},
       1.0f,
       nullptr},
      {"1.3 reserved column must be \"-\"",
       Format(V::V1_3),
       "     1)         1.000 1  Tx        0002 x  1    01",
       Kind::NoFrame,
       2,
       {},
       1.0f,
       "reserved column is not \"-\""},
      {"2.0 frame",
       Format(V::V2_0),
       "      1      1059.900 DT     0002 Rx 3  a1 e8 03",
       Kind::Frame,
       2,
       {0xA1, 0xE8, 0x03},
       1059.9f,
       nullptr},
      {"2.0 CAN FD frame",
       Format(V::V2_0),
       "      2      1060.000 FB     0002 Rx 12 00 01 02 03 04 05 06 07 08 09 0a 0b",
       Kind::NoFrame,
       0,
       {},
       1060.0f,
       "CAN FD frame"},
      {"2.0 hardware status",
       Format(V::V2_0),
       "      3      1061.000 ST          Rx    00 00 00 08",
       Kind::NoFrame,
       0,
       {},
       1061.0f,
       "status or event line"},
      {"2.1 frame with reserved column",
       Format(V::V2_1),
       "      1         0.000 DT 1      0002 Tx -  3  a1 e8 03",
       Kind::Frame,
       2,
       {0xA1, 0xE8, 0x03},
       0.0f,
       nullptr},
      {"2.1 eight digits below 256: never a standard frame",
       Format(V::V2_1),
       "      4        30.750 DT 1  00000002 Tx -  1  01",
       Kind::NoFrame,
       2,
       {1},
       30.75f,
       "extended identifier (8 digits)"},
      {"2.1 eight digits above 0x7FF",
       Format(V::V2_1),
       "      4        30.750 DT 1  18FF1234 Tx -  1  01",
       Kind::NoFrame,
       0x18FF1234,
       {1},
       30.75f,
       "extended identifier (8 digits)"},
      {"2.1 error frame",
       Format(V::V2_1),
       "      6        50.000 ER 1           Rx -  4  00 00 08 00",
       Kind::NoFrame,
       0,
       {},
       50.0f,
       "error frame"},
      {"2.1 three-digit identifier",
       Format(V::V2_1),
       "      1         0.000 DT 1       002 Tx -  1  01",
       Kind::NoFrame,
       0,
       {},
       0.0f,
       "identifier not 4 or 8 hex digits"},
      {"2.1 identifier 0x100",
       Format(V::V2_1),
       "      1         0.000 DT 1      0100 Tx -  1  a1",
       Kind::NoFrame,
       0x100,
       {0xA1},
       0.0f,
       "identifier not below 0x100"},
      {"2.1 no data bytes: waits, sends nothing",
       Format(V::V2_1),
       "      1         5.000 DT 1      0002 Tx -  0",
       Kind::NoFrame,
       2,
       {},
       5.0f,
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
       2.0f,
       nullptr},
      {"empty line", Format(V::V2_1), "   ", Kind::Empty, 0, {}, {}, nullptr},
      {"comment", Format(V::V2_1), ";   |  Bus", Kind::Comment, 0, {}, {}, nullptr},
  };
  for (const VersionedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptLine line = ParseVersionedTraceLine(c.line, c.format);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.identifier, c.identifier);
    EXPECT_EQ(
        line.YieldsFrame() ? Data(line) : std::vector<uint8_t>(line.data.begin(), line.data.begin() + c.data.size()),
        c.data);
    EXPECT_EQ(line.timeStamp, c.offset);
    EXPECT_STREQ(line.noFrameReason, c.reason);
    EXPECT_EQ(line.YieldsFrame(),
              line.format == kStandardFormat && line.identifier < kTraceIdentifierLimit && line.kind == Kind::Frame);
  }
}

TEST(VersionedTraceLine, HeaderLinesChooseTheFormat) {
  TraceFormat format;
  ReadTraceHeader(";   Generated by PCAN-View", format);
  EXPECT_EQ(format.version, TraceVersion::None);
  ReadTraceHeader(";$FILEVERSION=2.1\r", format);
  EXPECT_EQ(format.version, TraceVersion::V2_1);
  ReadTraceHeader(";$COLUMNS=N,O,T,I,d,l,D", format);
  EXPECT_EQ(format.columns, "NOTIdlD");
  ReadTraceHeader(";$COLUMNS=N,O,X,D", format);
  EXPECT_EQ(format.columns, "NOTIdlD") << "a list with an unknown letter is not taken";
  ReadTraceHeader(";$COLUMNS=N,O,D,I", format);
  EXPECT_EQ(format.columns, "NOTIdlD") << "the data bytes come last";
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
  for (const char* header : {"; no header", ";$FILEVERSION=0.9"}) {
    ScriptReader reader(ScriptFamily::Trace);
    EXPECT_EQ(reader.Read(header, 0).kind, Kind::Comment);
    for (const std::string& text : lines) {
      SCOPED_TRACE(text);
      const ScriptLine read = reader.Read(text, 0);
      const ScriptLine before = ParseTraceLine(text);
      EXPECT_EQ(read.kind, before.kind);
      EXPECT_EQ(read.fieldsRead, before.fieldsRead);
      EXPECT_EQ(read.identifier, before.identifier);
      EXPECT_EQ(Data(read), Data(before));
      EXPECT_EQ(read.timeStamp, before.timeStamp);
    }
  }
  EXPECT_FALSE(ParseTraceLine(lines[2]).YieldsFrame());
  EXPECT_FALSE(ParseTraceLine(lines[3]).YieldsFrame());
}

struct FixtureCase {
  const char* name;
  std::vector<float> offsets;        // of every data line
  std::vector<const char*> skipped;  // why each line without a frame gives none
  size_t frames;                     // the first of the three frames every fixture holds
};

// Hand-written files of each version hold the same traffic: three frames
// (two to servo 2, one to servo 5), identifier 0x100, an 8-digit identifier
// below 256, a remote request and an error or status line.
TEST(TraceFixtures, EachFileVersionYieldsItsFramesAndWaits) {
  const char* kLimit = "identifier not below 0x100";
  const char* kExtended = "extended identifier (8 digits)";
  const char* kRemote = "remote request";
  const std::vector<FixtureCase> cases = {
      {"pcan_v10.trc", {0, 10, 20, 30, 40, 60}, {kLimit, kExtended, kRemote}, 3},
      {"pcan_v11.trc",
       {0, 10.2f, 20.5f, 30.7f, 40, 50, 60.1f},
       {kLimit, kExtended, kRemote, "status or event line"},
       3},
      {"pcan_v12.trc", {0, 10.25f, 20.5f, 30.75f, 40, 50, 60.125f}, {kLimit, kExtended, kRemote, "error frame"}, 3},
      {"pcan_v13.trc", {0, 10.25f, 20.5f, 30.75f}, {kLimit, kExtended}, 2},
      {"pcan_v20.trc", {0, 10.25f, 20.5f, 30.75f}, {kLimit, kExtended}, 2},
      {"pcan_v21.trc", {0, 10.25f, 20.5f, 30.75f, 40, 50, 60.125f}, {kLimit, kExtended, kRemote, "error frame"}, 3},
  };
  const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> traffic = {
      {2, {0xA1, 0xE8, 0x03}}, {2, {0xEE, 1, 2, 3, 4, 5, 6, 7}}, {5, {1, 2}}};
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptFile file;
    int cause = 0;
    ASSERT_TRUE(file.Open(std::string(VORNIX_SCRIPT_FIXTURES) + "/" + c.name, cause));
    ScriptReader reader(ScriptFamily::Trace);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> frames;
    std::vector<float> offsets;
    std::vector<std::string> skipped;
    ScriptTally tally;
    std::string text;
    while (file.ReadLine(text)) {
      const ScriptLine line = reader.Read(text, 0);
      tally.Add(line);
      if (line.kind == Kind::Comment) continue;
      ASSERT_TRUE(line.timeStamp) << "every data line waits by its offset: " << text;
      offsets.push_back(*line.timeStamp);
      if (line.YieldsFrame())
        frames.emplace_back(line.identifier, Data(line));
      else
        skipped.push_back(NoFrameReason(line, ScriptFamily::Trace));
    }
    EXPECT_NE(reader.Trace().version, TraceVersion::None);
    EXPECT_EQ(offsets, c.offsets);
    EXPECT_EQ(frames, decltype(traffic)(traffic.begin(), traffic.begin() + long(c.frames)));
    EXPECT_EQ(skipped, std::vector<std::string>(c.skipped.begin(), c.skipped.end()));
    EXPECT_EQ(tally.frames, c.frames);
    EXPECT_EQ(tally.unreadable, c.skipped.size()) << "comments and headers are not counted";
    file.Rewind();
    EXPECT_EQ(TallyScript(file, ScriptFamily::Trace, 0).frames, c.frames) << "the start's look at the file";
  }
}

}  // namespace
}  // namespace vornix
