// The three script readers line by line, and the script file's line counting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "script/candump_script.h"
#include "script/log_export.h"
#include "script/script_family.h"
#include "script/script_file.h"
#include "script/text_script.h"
#include "script/trace_script.h"
#include "tests/support/script_line_bytes.h"

namespace vornix {
namespace {

using Kind = ScriptLineKind;

// One line and what it must parse to. The identifier is compared for every kind of line, the data
// for frames alone. An empty stamp or delay means that the line must yield none, which differs
// from a delay of 0.
struct TextCase {
  const char* what;
  std::string line;
  Kind kind;
  uint32_t identifier;
  std::vector<uint8_t> data;
  std::optional<double> stamp;
  std::optional<int32_t> delay;
};

TEST(TextScriptLine, TableOfLines) {
  // The default identifier, which shows through wherever a line does not give a full one: "02:ef"
  // sets the high byte and keeps 7 as the low one, giving 0x0207. Rows that stop before an
  // identifier also expect 7.
  constexpr int kServo = 7;
  // Command lines and log lines treat identifiers differently: 0x0105 is a frame when typed as a
  // command but skipped when it comes from a log line. Data bytes are taken at every third
  // character, so "a1 0 10" reads at positions 0, 3 and 6 and yields A1 00 00; the 1 at position 5
  // falls between two reads.
  const std::vector<TextCase> cases = {
      {"data only goes to the selected servo", "a1 00 10", Kind::Frame, 7, {0xA1, 0x00, 0x10}, {}, {}},
      {"command line 01 05 is identifier 0x0105", "01 05:ef 01", Kind::Frame, 0x0105, {0xEF, 0x01}, {}, {}},
      {"command line with delay", "00 05:aa:250", Kind::Frame, 5, {0xAA}, {}, 250},
      {"command line, single number sets the high byte", "02:ef", Kind::Frame, 0x0207, {0xEF}, {}, {}},
      {"command line, blank identifier keeps the default", " :ef:0", Kind::Frame, 7, {0xEF}, {}, 0},
      {"log line as the log view writes it", "1234.568 <S> 00 05:ef 01 ", Kind::Frame, 5, {0xEF, 0x01}, 1234.568, {}},
      {"received log line", "10.000 <R> 00 03:ee 01 02 ", Kind::Frame, 3, {0xEE, 0x01, 0x02}, 10.0, {}},
      {"log line 01 05 is skipped", "5.000 <S> 01 05:ef 01 ", Kind::Skipped, 0x0105, {}, 5.0, {}},
      {"log line single number 05 is skipped", "5.000 <S> 05:ef 01 ", Kind::Skipped, 0x0507, {}, 5.0, {}},
      {"log line with a word identifier goes to the default", "5.000 <S> zz:ef ", Kind::Frame, 7, {0xEF}, 5.0, {}},
      {"log line with a blank identifier is skipped", "5.000 <S>  :ef ", Kind::Skipped, 7, {}, 5.0, {}},
      {"log line without a time stamp", "<S> 00 05:ef ", Kind::Frame, 5, {0xEF}, {}, {}},
      {"log line without a data field sends nothing", "5.000 <S> 00 05", Kind::NoFrame, 5, {}, 5.0, {}},
      {"log line of a frame with no data", "5.000 <S> 00 05:", Kind::Frame, 5, {}, 5.0, {}},
      {"log line with a delay field", "5.000 <S> 00 05:ef 01:30", Kind::Frame, 5, {0xEF, 0x01}, 5.0, 30},
      {"a1 0 10 on the grid of every third character", "a1 0 10", Kind::Frame, 7, {0xA1, 0x00, 0x00}, {}, {}},
      {"fullwidth colon (UTF-8 bytes)",
       "00 05\xEF\xBC\x9A"
       "ef 01",
       Kind::Frame,
       5,
       {0xEF, 0x01},
       {},
       {}},
      {"empty line", "   \t", Kind::Empty, 7, {}, {}, {}},
      {"delay beyond 32 bits saturates", "00 05:ef:99999999999", Kind::Frame, 5, {0xEF}, {}, INT32_MAX},
      {"infinite stamp is refused", "1e999 <S> 00 05:ef ", Kind::NoFrame, 7, {}, {}, {}},
      // Not one hex byte on the line: nothing to send, not an empty frame to the servo.
      {"a line of NUL bytes sends nothing", std::string(6, '\0'), Kind::NoFrame, 7, {}, {}, {}},
      {"a word sends nothing", "hello", Kind::NoFrame, 7, {}, {}, {}},
      {"no hex byte but a delay still waits", "zz:qq:100", Kind::NoFrame, 7, {}, {}, 100},
      {"an identifier without data is an empty frame", "00 05:", Kind::Frame, 5, {}, {}, {}},
  };
  for (const TextCase& c : cases) {
    const ScriptLine line = ParseTextLine(c.line, kServo);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.identifier, c.identifier);
    // Rows of other kinds leave their data empty as a placeholder, so comparing it there would
    // claim something about bytes that are not sent.
    if (c.kind == Kind::Frame) {
      EXPECT_EQ(Data(line), c.data);
    }
    // Stamps are compared exactly. That holds because the literal in the table and the text of the
    // line round to the same double.
    EXPECT_EQ(line.timeStamp, c.stamp);
    EXPECT_EQ(line.delay, c.delay);
    EXPECT_EQ(line.format, kStandardFormat);
  }
}

TEST(TextScriptLine, SixtyFiveBytesYieldSixtyFour) {
  std::string line;
  // Each "5a " is one byte on the three-character grid, so the line offers 65 bytes. The count
  // stops at 64, the largest CAN FD payload, and the rest of the line is dropped without refusing
  // the frame.
  for (int i = 0; i < 65; ++i) line += "5a ";
  const ScriptLine parsed = ParseTextLine(line, 1);
  EXPECT_EQ(parsed.dataCount, 64);
}

// A register write or action frame is logged with four identifier bytes; it
// used to replay as a standard frame to identifier 0x0014, servo 20.
TEST(TextScriptLine, ExtendedLogLineReplaysAsTheExtendedFrameItRecords) {
  const ScriptLine line = ParseTextLine("12.000 <S> 00 14 01 83:01 02 ", 1);
  EXPECT_EQ(line.kind, Kind::Frame);
  EXPECT_EQ(line.format, kExtendedFormat);
  // The four identifier bytes are joined with the most significant first: 00 14 01 83 becomes
  // 0x00140183. Four bytes rather than two also select the extended format.
  EXPECT_EQ(line.identifier, 0x00140183u);
  EXPECT_EQ(Data(line), (std::vector<uint8_t>{0x01, 0x02}));
}

struct TraceCase {
  const char* what;
  std::string line;
  Kind kind;
  // Counts the fields matched before reading stopped. A full line has six before its data, because
  // the "-" of layout A is not counted: eight data bytes give 14, and ten give 16 although eight
  // are sent. A DLC of 8 followed by three bytes gives 9, since the bytes present decide the data
  // and not the DLC.
  int fieldsRead;
  uint32_t identifier;
  std::vector<uint8_t> data;
  // Empty when reading stops before a valid offset. A line that is refused later, such as one with
  // identifier 0x100, still carries its offset.
  std::optional<double> offset;
};

TEST(TraceScriptLine, TableOfLines) {
  const std::vector<TraceCase> cases = {
      {"version 1.3 line",
       "     1)      1059.900 1  Rx        0005 -  8    a1 02 03 04 05 06 07 08",
       Kind::Frame,
       14,
       5,
       {0xA1, 2, 3, 4, 5, 6, 7, 8},
       1059.9},
      {"version 2.0 line",
       "      2      1060.250 DT     0005 Rx 8  aa 02 03 04 05 06 07 08",
       Kind::Frame,
       14,
       5,
       {0xAA, 2, 3, 4, 5, 6, 7, 8},
       1060.25},
      {"layout A with 10 data bytes sends 8",
       "1) 1.0 1 Rx 0005 - 10 1 2 3 4 5 6 7 8 9 a",
       Kind::Frame,
       16,
       5,
       {1, 2, 3, 4, 5, 6, 7, 8},
       1.0},
      {"DLC 8 with 3 bytes sends 3", "3 2.5 DT 0005 Rx 8 01 02 03", Kind::Frame, 9, 5, {1, 2, 3}, 2.5},
      {"identifier 0x100 yields no frame", "3 2.5 DT 0100 Rx 8 01 02 03", Kind::NoFrame, 9, 0x100, {}, 2.5},
      {"no data byte: incomplete", "3 2.5 DT 0005 Rx 0", Kind::NoFrame, 6, 5, {}, 2.5},
      {"comment", ";$FILEVERSION=1.3", Kind::Comment, 0, 0, {}, {}},
      {"';' later in the line is parsed", "3 2.5 DT 0005 Rx 1 01 ;x", Kind::Frame, 7, 5, {1}, 2.5},
      {"empty line", "", Kind::Empty, 0, 0, {}, {}},
      {"')' must follow the number directly", "1 ) 2.0 1 Rx 0005 - 1 01", Kind::NoFrame, 1, 0, {}, {}},
      {"a bad offset stops the match", "1) x 1 Rx 0005 - 1 01", Kind::NoFrame, 1, 0, {}, {}},
  };
  for (const TraceCase& c : cases) {
    const ScriptLine line = ParseTraceLine(c.line);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.fieldsRead, c.fieldsRead);
    EXPECT_EQ(line.identifier, c.identifier);
    if (c.kind == Kind::Frame) {
      EXPECT_EQ(Data(line), c.data);
    }
    EXPECT_EQ(line.timeStamp, c.offset);
  }
}

TEST(TraceScriptLine, LayoutChoiceIsTheDash) {
  // Both lines record the same frame. Layout A has the direction before the identifier and "-"
  // after it, layout B has the direction after the identifier, so a wrong choice would read the
  // columns shifted.
  EXPECT_EQ(TraceLayoutFor("1) 2.0 1 Rx 0005 - 1 01"), TraceLayout::A);
  EXPECT_EQ(TraceLayoutFor("1 2.0 DT 0005 Rx 1 01"), TraceLayout::B);
}

TEST(CandumpLine, FramesOfTheLogFormat) {
  ScriptLine line = ParseCandumpLine("(1436509052.249713) vcan0 044#2A366C2BBA");
  EXPECT_EQ(line.kind, Kind::Frame);
  // The stamp is held as whole microseconds, seconds and fraction joined into one integer.
  EXPECT_EQ(line.timeUs, 1436509052249713);
  EXPECT_EQ(line.identifier, 0x44u);
  EXPECT_EQ(Data(line), (std::vector<uint8_t>{0x2A, 0x36, 0x6C, 0x2B, 0xBA}));

  // After "##" comes one digit of CAN FD flags, here 1, and then the data, so 24 hex digits make
  // 12 bytes. The eight-digit identifier makes the frame extended. The fraction is scaled by its
  // place: 0.5 s is 500000 us, not 5.
  line = ParseCandumpLine("(0.5) can0 12345678##1" + std::string(24, 'a'));
  EXPECT_EQ(line.kind, Kind::Frame);
  EXPECT_EQ(line.format, kExtendedFormat);
  EXPECT_EQ(line.dataCount, 12);
  EXPECT_EQ(line.timeUs, 500000);

  // In order: a remote request, an identifier beyond 29 bits, half a byte at the end of the data,
  // a three-digit identifier above 0x7FF, no time stamp, and nine data bytes in a classic frame,
  // which holds at most eight.
  for (const char* refused : {"(1.0) can0 123#R", "(1.0) can0 20000080#0000", "(1.0) can0 123#123", "(1.0) can0 800#00",
                              "can0 123#00", "(1.0) can0 123#112233445566778899"})
    EXPECT_EQ(ParseCandumpLine(refused).kind, Kind::NoFrame) << refused;
}

TEST(CandumpLine, WrittenLinesReadBack) {
  const CanFrame frame = CanFrame::Make(0x105, kStandardFormat, {0xEF, 0x01});
  const std::string text = FormatCandumpLine(1'234'567, "can0", frame);
  // The seconds are padded to ten digits and the fraction to six, so 1234567 us is written as
  // 0000000001.234567.
  EXPECT_EQ(text, "(0000000001.234567) can0 105#EF01");
  const ScriptLine back = ParseCandumpLine(text);
  EXPECT_EQ(back.identifier, 0x105u);
  EXPECT_EQ(back.timeUs, 1'234'567);
  EXPECT_EQ(Data(back), (std::vector<uint8_t>{0xEF, 0x01}));
}

TEST(ScriptFamilyChoice, ByPathThenByFirstLine) {
  EXPECT_EQ(ChooseScriptFamily("/a/run.trc", ""), ScriptFamily::Trace);
  // A directory name with ".trc" is enough, whatever the file itself is called.
  EXPECT_EQ(ChooseScriptFamily("/a.trc/run.txt", ""), ScriptFamily::Trace);
  // Regression: a file named in capitals was replayed as a text script, its
  // lines sent to the selected servo.
  EXPECT_EQ(ChooseScriptFamily("/a/RUN.TRC", "1) 2.0 1 Rx 0005 - 1 01"), ScriptFamily::Trace);
  EXPECT_EQ(ChooseScriptFamily("/a/run.Trc", ""), ScriptFamily::Trace);
  // The path says nothing here, so the first line decides: candump's parenthesised stamp selects
  // that reader, and the log line below falls to the text reader.
  EXPECT_EQ(ChooseScriptFamily("/a/bus.log", "(1.000000) can0 005#EF01"), ScriptFamily::Candump);
  EXPECT_EQ(ChooseScriptFamily("/a/run.txt", "1.000 <S> 00 05:ef 01 "), ScriptFamily::Text);
}

// A final line end adds no further line, while a last line without one still counts: "a\nb\n" and
// "a\nb" both give 2. CR LF is one end, so "a\r\r\nb" has an empty line between the two others.
// The NUL case passes its length of 4 because a plain literal would stop at the NUL.
TEST(ScriptFileLines, CountedAsTheReaderReadsThem) {
  QTemporaryDir dir;
  const struct {
    std::string bytes;
    uint64_t lines;
    std::vector<std::string> read;
  } cases[] = {
      {"", 0, {}},
      {"a\nb\n", 2, {"a", "b"}},
      {"a\nb", 2, {"a", "b"}},
      {"a\n\n", 2, {"a", ""}},
      // A CR alone ends a line too (old Macintosh files): never two lines' bytes in one frame.
      {"a\r\nb\rc\n", 3, {"a", "b", "c"}},
      {"a6 f4 01\r00 01\r", 2, {"a6 f4 01", "00 01"}},
      {"a\r\r\nb", 3, {"a", "", "b"}},
      {std::string("x\0y\n", 4), 1, {std::string("x\0y", 3)}},
  };
  for (const auto& c : cases) {
    const std::string path = dir.filePath("s.txt").toStdString();
    // Binary mode keeps the CR and LF bytes as given. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before the file is opened for reading.
    std::ofstream(path, std::ios::binary) << c.bytes;
    ScriptFile file;
    int cause = 0;
    ASSERT_TRUE(file.Open(path, cause));
    // Counting must leave the read position at the first line, since nothing rewinds before the
    // ReadLine calls below.
    EXPECT_EQ(file.CountLines(), c.lines);
    std::string line;
    for (const std::string& expected : c.read) {
      ASSERT_TRUE(file.ReadLine(line));
      EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(file.ReadLine(line));
    // At the end the caller's string is cleared, so the previous line cannot be taken for a new
    // one.
    EXPECT_TRUE(line.empty());
  }
  ScriptFile directory;
  int cause = 0;
  EXPECT_FALSE(directory.Open(dir.path().toStdString(), cause));
  EXPECT_NE(cause, 0);
  EXPECT_FALSE(directory.Open(dir.filePath("missing").toStdString(), cause));
  // A FIFO chosen under "All Files" once blocked the window in its open for ever.
  const std::string fifo = dir.filePath("script.fifo").toStdString();
  // Opening a FIFO for reading normally waits for a writer, and this one has none. Open must
  // therefore return by itself with EINVAL; if it waited, the test would hang here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(directory.Open(fifo, cause));
  EXPECT_EQ(cause, EINVAL);
}

}  // namespace
}  // namespace vornix

namespace vornix {
namespace {

TEST(LogExport, SentLinesByDefaultAndCandumpOnRequest) {
  const std::string sent = "1234.568 <S> 00 05:ef 01 ";
  const std::string received = "1240.000 <R> 00 05:ee 01 02 ";
  const std::string extended = "1250.500 <S> 00 14 01 83:01 ";
  // The line is kept as it is, trailing space included, and gets CR LF. The candump forms end in a
  // plain LF.
  EXPECT_EQ(ExportLogLine(sent, LogExport::SentLines), sent + "\r\n");
  EXPECT_EQ(ExportLogLine(received, LogExport::SentLines), std::nullopt);
  EXPECT_EQ(ExportLogLine(received, LogExport::AllLines), received + "\r\n");
  EXPECT_EQ(ExportLogLine("raw bytes a5 01", LogExport::AllLines), std::nullopt);
  // Log stamps are milliseconds and candump's are seconds: 1234.568 ms becomes 1.234568 s. Where a
  // base in microseconds is passed, it is added first, so 1767225600 s gives 1767225601.234568.
  EXPECT_EQ(ExportLogLine(sent, LogExport::SentCandump), "(0000000001.234568) can0 005#EF01\n");
  EXPECT_EQ(ExportLogLine(extended, LogExport::AllCandump), "(0000000001.250500) can0 00140183#01\n");
  EXPECT_EQ(ExportLogLine(received, LogExport::SentCandump), std::nullopt);
  // candump's own stamps count from the epoch.
  EXPECT_EQ(ExportLogLine(sent, LogExport::AllCandump, 1767225600'000000), "(1767225601.234568) can0 005#EF01\n");
  // What is saved reads back as the frame it records.
  const ScriptLine back = ParseTextLine(*ExportLogLine(sent, LogExport::SentLines), 9);
  // The default passed in was 9, so a 5 can come only from the saved line. The count of 2 shows
  // that the added CR LF is not read as data.
  EXPECT_EQ(back.identifier, 5u);
  EXPECT_EQ(back.dataCount, 2);
  const ScriptLine candump = ParseCandumpLine(*ExportLogLine(extended, LogExport::SentCandump));
  EXPECT_EQ(candump.format, kExtendedFormat);
  EXPECT_EQ(candump.identifier, 0x00140183u);
}

}  // namespace
}  // namespace vornix

namespace vornix {
namespace {

// Files in the two layouts as PCAN-View writes them (versions 1.3 and 2.0):
// the header is comments, standard frames below 0x100 are sent, 0x100 and an
// extended identifier are not.
TEST(TraceFixtures, BothFileVersionsYieldTheSameFrames) {
  // These files go straight through ParseTraceLine, which does not use the version named in the
  // header. ScriptReader, which does, also gets a frame from the 8-digit identifier of the same
  // files.
  for (const char* name : {"pcan_v13.trc", "pcan_v20.trc"}) {
    SCOPED_TRACE(name);
    ScriptFile file;
    int cause = 0;
    ASSERT_TRUE(file.Open(std::string(VORNIX_SCRIPT_FIXTURES) + "/" + name, cause));
    std::vector<ScriptLine> frames;
    std::vector<double> offsets;
    std::string text;
    while (file.ReadLine(text)) {
      const ScriptLine line = ParseTraceLine(text);
      if (line.kind == ScriptLineKind::Comment) continue;
      // The offset is collected whether or not the line yields a frame, so four offsets stand
      // beside two frames.
      if (line.timeStamp) offsets.push_back(*line.timeStamp);
      if (line.YieldsFrame()) frames.push_back(line);
    }
    EXPECT_EQ(offsets, (std::vector<double>{0.0, 10.25, 20.5, 30.75}));
    // An ASSERT, because the indexing below needs both frames to exist.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Data(frames[0]), (std::vector<uint8_t>{0xA1, 0xE8, 0x03}));
    EXPECT_EQ(frames[1].dataCount, 8);
    EXPECT_EQ(frames[1].identifier, 2u);
  }
}

}  // namespace
}  // namespace vornix
