// vornix-cli replay as a user runs it: each script family to its end, file
// problems, and Ctrl+C in the middle of a looping trace.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QProcess>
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
  QThread::msleep(400);
  ASSERT_EQ(process.state(), QProcess::Running) << "a looping replay runs until stopped";
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(5000));
  EXPECT_EQ(process.exitCode(), cli::kExitCancelled);
  const json doc = json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
  EXPECT_GT(doc["frames_sent"].get<int>(), 10);
}

}  // namespace
}  // namespace vornix
