// vornix-cli replay as a user runs it: each script family to its end, file
// problems, and Ctrl+C in the middle of a looping trace.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

using nlohmann::json;

struct CliReplay : testing::Test {
  QTemporaryDir dir;
  QString Write(const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  struct Run {
    int status = -1;
    json doc;
  };
  Run Replay(const QStringList& args) {
    const CliRun run = Cli(QStringList{"--bench", "--json", "replay"} + args, 30000);
    return {run.status, run.Json()};
  }
};

TEST_F(CliReplay, EveryFamilyRunsToItsEnd) {
  const struct {
    const char* name;
    QByteArray text;
    const char* family;
    int frames;
  } cases[] = {
      {"cmd.txt", "a1 00 10\n00 02:ef 01\n\n", "text", 2},
      {"log.txt", "1.000 <S> 00 02:a6 00 \r\n3.000 <S> 00 02:a6 00 \r\n4.000 <R> 00 02:ee 01 \r\n", "text", 3},
      {"run.trc", ";$FILEVERSION=1.3\n     1)         1.000 1  Rx        0002 -  1    a6\n", "trace", 1},
      {"bus.log", "(1700000000.000100) can0 002#A600\n(1700000000.001100) can0 12345678#01\n", "candump", 2},
  };
  for (const auto& c : cases) {
    const Run run = Replay({Write(c.name, c.text), "--servo", "2"});
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(run.doc["family"], c.family);
    EXPECT_EQ(run.doc["frames_sent"], c.frames);
  }
}

TEST_F(CliReplay, FileProblemsAreFileStatuses) {
  EXPECT_EQ(Replay({dir.filePath("missing.txt")}).status, cli::kExitFile);
  EXPECT_EQ(Replay({dir.path()}).status, cli::kExitFile) << "a directory";
  const Run empty = Replay({Write("empty.txt", "")});
  EXPECT_EQ(empty.status, cli::kExitFile);
  EXPECT_EQ(empty.doc["messages"][0], "执行文文件为空！！");
  EXPECT_EQ(Replay({Write("x.txt", "ef"), "--interval", "0"}).status, cli::kExitUsage);
}

TEST_F(CliReplay, CtrlCEndsALoopingTrace) {
  const QString trace = Write("loop.trc", "1 1.0 DT 0002 Rx 1 a6\n2 3.0 DT 0002 Rx 1 a6\n");
  QProcess process;
  process.start(QStringLiteral(VORNIX_CLI), {"--bench", "--json", "replay", trace, "--loop", "--simulation"});
  ASSERT_TRUE(process.waitForStarted());
  QThread::msleep(2000);  // time to start and loop, also on a loaded machine
  ASSERT_EQ(process.state(), QProcess::Running) << "a looping replay runs until stopped";
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), cli::kExitCancelled);
  const json doc = json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
  EXPECT_GT(doc["frames_sent"].get<int>(), 10);
}

// --dry-run needs no adapter (no --bench here) and sends nothing: each line
// with what it yields, the waits as the run would pace them.
TEST_F(CliReplay, DryRunTellsWhatEachLineYields) {
  const QString trace = Write("v21.trc",
                              ";$FILEVERSION=2.1\n"
                              "      1         1.000 DT 1      0002 Tx -  2  a1 05\n"
                              "      2         3.500 DT 1  00000002 Tx -  1  01\n"
                              "      3         4.000 DT 1      0005 Tx -  1  ee\n");
  QProcess process;
  process.start(QStringLiteral(VORNIX_CLI), {"--json", "replay", trace, "--dry-run"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), cli::kExitOk);
  // A JSON line per script line as it is read, then the summary.
  std::vector<json> lines;
  for (const QByteArray& text : process.readAllStandardOutput().trimmed().split('\n'))
    lines.push_back(json::parse(text.toStdString(), nullptr, false));
  ASSERT_EQ(lines.size(), 5u);
  const json doc = lines.back();
  lines.pop_back();
  EXPECT_EQ(doc["file_version"], "2.1");
  EXPECT_EQ(doc["frames"], 3);
  EXPECT_EQ(doc["unreadable_lines"], 0);
  EXPECT_EQ(doc["lines"], 4);
  EXPECT_EQ(lines[3]["line"], 4);
  EXPECT_EQ(lines[0]["yields"], "header");
  EXPECT_EQ(lines[1]["frame"], "002#A105");
  EXPECT_EQ(lines[1]["schedule_starts"], true);
  EXPECT_EQ(lines[2]["frame"], "00000002#01") << "an 8-digit identifier is the extended frame it records";
  EXPECT_DOUBLE_EQ(lines[2]["wait_ms"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(lines[3]["wait_ms"].get<double>(), 0.5);
  EXPECT_EQ(lines[3]["frame"], "005#EE");

  // The table form, and a file that gives no frame: said so, a file status.
  process.start(QStringLiteral(VORNIX_CLI),
                {"replay", Write("none.trc", "      1      1.000 DT 1      0002 Tx -  1  01\n"), "--dry-run"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), cli::kExitFile);
  const QString table = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_TRUE(table.contains("line 1: skipped: too few columns read for a frame")) << table.toStdString();
  EXPECT_TRUE(table.contains("文件中没有可发送的帧（1行无法解析）！")) << table.toStdString();
}

// A real run reports its summary, and a file without a frame is refused.
TEST_F(CliReplay, ARunReportsWhatItCouldNotRead) {
  const Run run = Replay({Write("log.txt", "1.000 <S> 00 02:a6 00 \n2.000 <S> 01 02:a6 00 \n")});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.doc["frames_sent"], 1);
  EXPECT_EQ(run.doc["unreadable_lines"], 1);
  EXPECT_EQ(run.doc["counter"], "共2行将执行2行，发送1帧，1行无法解析");
  // An 8-digit identifier is the extended frame it records.
  const Run extended = Replay({Write("ext.trc", ";$FILEVERSION=2.0\n      1  1.000 DT 00000002 Tx 1  01\n")});
  EXPECT_EQ(extended.status, cli::kExitOk);
  EXPECT_EQ(extended.doc["frames_sent"], 1);
  EXPECT_EQ(extended.doc["simulation"], true) << "as the window starts: SimulationMode frames around a trace";
  const Run none = Replay({Write("none.trc", ";$FILEVERSION=2.0\n      1  1.000 DT 0100 Tx 1  01\n")});
  EXPECT_EQ(none.status, cli::kExitFile);
  EXPECT_EQ(none.doc["messages"][0], "文件中没有可发送的帧（1行无法解析）！");
  EXPECT_FALSE(none.doc.contains("frames_sent"));
}

}  // namespace
}  // namespace vornix
