// vornix-cli test: the one-key production test headless, on the in-process
// bench; its exit status follows the overall verdict and --report appends the
// unit's line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

struct TestRun {
  int status = -1;
  nlohmann::json doc;
};

TestRun RunTest(const QStringList& args) {
  const CliRun run = Cli(args);
  return {run.status, run.Json()};
}

TEST(CliProductionTest, ExitStatusFollowsTheOverallVerdictAndTheReportGetsOneLineEach) {
  QTemporaryDir dir;
  QFile bench(dir.filePath("bench.txt"));
  ASSERT_TRUE(bench.open(QIODevice::WriteOnly));
  // Servo 2 never turns; its 2002 quiet status frames pass in 0.2 s at 10 kHz.
  bench.write("[servo 1]\n[servo 2]\nno_motion = yes\nstream_rate_hz = 10000\n");
  bench.close();
  const QString report = dir.filePath("report.csv");
  const QString benchOption = "--bench=" + bench.fileName();

  const TestRun pass = RunTest({benchOption, "test", "1", "--report", report, "--json"});
  EXPECT_EQ(pass.status, cli::kExitOk);
  EXPECT_EQ(pass.doc.value("overall", ""), "pass");
  EXPECT_EQ(pass.doc.value("version", ""), "V1.0.2 bench servo 1");
  EXPECT_EQ(pass.doc.value("angle_plus_178", 0), 2025);
  EXPECT_TRUE(pass.doc.value("simulated", false));

  const TestRun fail = RunTest({benchOption, "test", "2", "--report", report, "--json"});
  EXPECT_EQ(fail.status, cli::kExitFailed);
  EXPECT_EQ(fail.doc.value("overall", ""), "fail");
  EXPECT_EQ(fail.doc.value("direction", ""), "fail");
  EXPECT_EQ(fail.doc.value("lock_plus_178", ""), "pass");

  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("time,servo,version"));
  EXPECT_TRUE(lines[1].contains(",1,\"V1.0.2 bench servo 1\",pass,pass,pass,pass,")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(",2025,-2025,pass"));
  EXPECT_TRUE(lines[2].contains(",2,\"V1.0.2 bench servo 2\",fail,fail,pass,pass,")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(",fail"));

  // A report that cannot be written is its own status; the verdict stands.
  const TestRun unwritable =
      RunTest({benchOption, "test", "2", "--report", dir.filePath("missing/report.csv"), "--json"});
  EXPECT_EQ(unwritable.status, cli::kExitFile);
  EXPECT_EQ(unwritable.doc.value("overall", ""), "fail");
  const QString fifo = dir.filePath("report.fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(RunTest({benchOption, "test", "2", "--report", fifo, "--json"}).status, cli::kExitFile)
      << "a FIFO is refused, not opened";
  EXPECT_EQ(RunTest({"--bench", "test", "0"}).status, cli::kExitUsage);
}

}  // namespace
}  // namespace vornix
