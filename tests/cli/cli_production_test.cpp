// vornix-cli test: the one-key production test headless, on the in-process
// bench; its exit status follows the overall verdict and --report appends the
// unit's line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

// Runs the production test on good, motionless, silent, refused and disconnected servos and
// compares three results of a run: its exit status, its printed output and the line it adds to the
// CSV report. Runs that end by themselves go through RunTest or Cli, while the tests that
// interrupt a run or cut its link drive a QProcess and wait for a message on standard error first.
// ReportLines and Columns read the report back, so a test can look at a record by column name.
// Files live in a temporary directory for each test, so no report carries over between tests.
struct TestRun {
  int status = -1;
  nlohmann::json doc;
};

TestRun RunTest(const QStringList& args, const QStringList& environment = {}) {
  const CliRun run = Cli(args, 60000, environment);
  return {run.status, run.Json()};
}

QStringList ReportLines(const QString& path) {
  QFile file(path);
  // An unreadable report gives no lines, so the callers' size checks fail. Records end in CRLF,
  // and skipping empty parts drops the piece after the last one, which leaves the count at header
  // plus records.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// The columns of a report line (none of these holds a quoted comma).
QStringList Columns(const QString& line) {
  // Empty parts are kept here, unlike in ReportLines: a blank field must hold its place or every
  // later column would shift against the header.
  QStringList columns = line.split(',');
  // Quotes come off so that a quoted field compares equal to its plain text; a field of just two
  // quotes becomes empty.
  for (QString& c : columns)
    if (c.startsWith('"')) c = c.mid(1, c.size() - 2);
  return columns;
}

TEST(CliProductionTest, ExitStatusFollowsTheOverallVerdictAndTheReportGetsOneLineEach) {
  QTemporaryDir dir;
  QFile bench(dir.filePath("bench.txt"));
  ASSERT_TRUE(bench.open(QIODevice::WriteOnly));
  // Servo 2 never turns; its 2002 quiet status frames pass in 0.2 s at 10 kHz.
  bench.write("[servo 1]\n[servo 2]\nno_motion = yes\nstream_rate_hz = 10000\n");
  // Closing flushes QFile's buffer, so the whole bench description is in the file before the
  // command reads it.
  bench.close();
  const QString report = dir.filePath("report.csv");
  const QString benchOption = "--bench=" + bench.fileName();

  const TestRun pass = RunTest({benchOption, "test", "1", "--report", report, "--json"});
  EXPECT_EQ(pass.status, cli::kExitOk);
  EXPECT_EQ(pass.doc.value("overall", ""), "pass");
  EXPECT_EQ(pass.doc.value("version", ""), "V1.0.2 bench servo 1");
  // At 4096 counts a turn, 178 degrees is 2025.24 counts, kept as 2025.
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
  // One header and one record for each of the two runs: the second run appends and must not write
  // the header again.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("time,servo,version"));
  EXPECT_TRUE(lines[1].contains(",1,\"V1.0.2 bench servo 1\",pass,pass,pass,pass,")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(",2025,-2025,pass,")) << lines[1].toStdString();
  // The verdicts after the version are direction, sensor, then the two locks. A servo that cannot
  // turn fails the first two but still holds its position, and the closing text names just the
  // failed ones.
  EXPECT_TRUE(lines[2].contains(",2,\"V1.0.2 bench servo 2\",fail,fail,pass,pass,")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(",一键测试不合格：方向测试、传咸器测试")) << lines[2].toStdString();

  // A report that cannot be written is its own status; the verdict stands.
  const TestRun unwritable =
      RunTest({benchOption, "test", "2", "--report", dir.filePath("missing/report.csv"), "--json"});
  // The file status takes the place of the kExitFailed that the same servo got above, so a caller
  // who needs the verdict here has to read it from the document.
  EXPECT_EQ(unwritable.status, cli::kExitFile);
  EXPECT_EQ(unwritable.doc.value("overall", ""), "fail");
  const QString fifo = dir.filePath("report.fifo");
  // Opening a FIFO for writing normally blocks until a reader comes, and none comes here, so a
  // command that opened it would hang instead of returning a file status.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(RunTest({benchOption, "test", "2", "--report", fifo, "--json"}).status, cli::kExitFile)
      << "a FIFO is refused, not opened";
  EXPECT_EQ(RunTest({"--bench", "test", "0"}).status, cli::kExitUsage);
}

// Where the unit was tested, by whom, and what it said it is: from the
// bench, however it was chosen, and from a stand-in vendor library.
TEST(CliProductionTest, ReportLineNamesTheAdapterTheSimulationAndTheUnitsOwnIdentity) {
  QTemporaryDir dir;
  const QString report = dir.filePath("report.csv");
  // The expected version differs from the bench's answer in case and in outer spaces, yet must
  // match: the comparison ignores both.
  const QStringList production = {"--report", report, "--serial", "SN 0042", "--operator", "Li Wei", "--station",
                                  "line-3", "--expect-id", "1", "--expect-version", " v1.0.2 BENCH servo 1 ", "--json"};
  const TestRun onBench = RunTest(QStringList{"--bench", "test", "1"} + production);
  EXPECT_EQ(onBench.status, cli::kExitOk);
  EXPECT_EQ(onBench.doc.value("verdict", ""), "合格");
  EXPECT_EQ(onBench.doc.value("verdict_text", ""), "一键测试合格");
  EXPECT_EQ(onBench.doc.value("failed_checks", nlohmann::json()).size(), 0u);
  EXPECT_EQ(onBench.doc.value("expected_version", ""), "pass");

  // The bench chosen in the adapter settings, not by an option, is still the bench.
  QDir(dir.path()).mkpath("config/VornixPCTools");
  QFile adapters(dir.filePath("config/VornixPCTools/Adapters.ini"));
  ASSERT_TRUE(adapters.open(QIODevice::WriteOnly));
  // One settings file serves both kinds of run below: without --adapter the command takes PCAN,
  // whose channel is the bench, and with --adapter can2 it loads the library given under CAN-II.
  adapters.write("[PCAN]\nchannel=bench\n[CAN-II]\nlibrary=" FAKE_VENDOR_LIBRARY "\n");
  adapters.close();
  const QStringList config = {"XDG_CONFIG_HOME=" + dir.filePath("config")};
  const TestRun routed = RunTest(QStringList{"test", "1"} + production, config);
  EXPECT_EQ(routed.status, cli::kExitOk);
  EXPECT_TRUE(routed.doc.value("simulated", false));

  // A vendor library whose bus holds no servo: the unit does not answer its
  // identity query, so it fails at once and nothing else runs.
  const TestRun silent = RunTest(QStringList{"--adapter", "can2", "test", "1"} + production, config);
  EXPECT_EQ(silent.status, cli::kExitFailed);
  // The defaults passed to value() are the opposite of what is expected, so a missing key fails
  // the check instead of passing it.
  EXPECT_FALSE(silent.doc.value("simulated", true));
  EXPECT_FALSE(silent.doc.value("answered", true));
  EXPECT_EQ(silent.doc.value("failed_checks", nlohmann::json()), nlohmann::json::array({"identity"}));
  EXPECT_EQ(silent.doc.value("verdict_text", ""), "一键测试不合格：设备无响应！");
  EXPECT_EQ(silent.doc.value("lock_plus_178", ""), "none");
  // This run has no --report, so it adds nothing to the four lines counted below: the header and
  // the three runs before it.
  const CliRun said = Cli({"--adapter", "can2", "test", "1"}, 60000, config);
  EXPECT_TRUE(QString::fromUtf8(said.out).contains("设备无响应！")) << said.out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(said.out).contains("不合格：设备无响应！")) << said.out.toStdString();

  const QStringList lines = ReportLines(report);
  ASSERT_EQ(lines.size(), 4);
  const QStringList header = Columns(lines[0]);
  // Looks a field up by its header name, so the checks don't depend on column order. An unknown
  // name or a short record gives "<missing>", which keeps an absent column apart from one that is
  // present but empty, as the silent unit's version is.
  auto column = [&header](const QString& line, const char* name) {
    const int at = int(header.indexOf(QString::fromLatin1(name)));
    const QStringList columns = Columns(line);
    return at >= 0 && at < columns.size() ? columns[at] : QStringLiteral("<missing>");
  };
  for (int i : {1, 2}) {
    EXPECT_EQ(column(lines[i], "adapter"), "PCAN");
    EXPECT_EQ(column(lines[i], "channel"), "模拟");
    EXPECT_EQ(column(lines[i], "simulated"), "yes");
    EXPECT_EQ(column(lines[i], "version"), "V1.0.2 bench servo 1");
    EXPECT_EQ(column(lines[i], "overall"), "pass");
  }
  EXPECT_EQ(column(lines[3], "adapter"), "CAN-II");
  EXPECT_EQ(column(lines[3], "channel"), FAKE_VENDOR_LIBRARY);
  EXPECT_EQ(column(lines[3], "simulated"), "no");
  EXPECT_EQ(column(lines[3], "version"), "");
  EXPECT_EQ(column(lines[3], "overall"), "fail");
  // With no version received there is nothing to match, so the expectation counts as failed and is
  // not left blank.
  EXPECT_EQ(column(lines[3], "expected_version"), "fail");
  for (int i : {1, 2, 3}) {
    EXPECT_FALSE(column(lines[i], "tool_version").isEmpty());
    EXPECT_EQ(column(lines[i], "serial"), "SN 0042");
    EXPECT_EQ(column(lines[i], "operator"), "Li Wei");
    EXPECT_EQ(column(lines[i], "station"), "line-3");
    // This holds for the silent unit too, so the result cannot depend on an answer from the servo;
    // the expected 1 equals the number given to the test command.
    EXPECT_EQ(column(lines[i], "expected_id"), "pass");
  }
}

// Ctrl+C during the test: the servo is stopped, the line says cancelled
// (never pass) and the exit status is Ctrl+C's.
TEST(CliProductionTest, CtrlCWritesACancelledLine) {
  QTemporaryDir dir;
  const QString report = dir.filePath("report.csv");
  QProcess process;
  process.start(QStringLiteral(VORNIX_CLI), {"--bench", "test", "1", "--report", report, "--serial", "SN-1"});
  ASSERT_TRUE(process.waitForStarted());
  process.setReadChannel(QProcess::StandardError);  // what waitForReadyRead waits for
  QByteArray said;
  // The announcement shows that the test has begun; a signal sent earlier could end the program
  // before there is a run to cancel. The loop also ends when 30 seconds bring no output or the
  // process exits, and the assertion after it tells these cases apart.
  while (!said.contains("one-key test of servo 1") && process.waitForReadyRead(30000))
    said += process.readAllStandardError();
  ASSERT_TRUE(said.contains("one-key test of servo 1")) << said.toStdString();
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), cli::kExitCancelled);
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_TRUE(out.contains("已取消")) << out.toStdString() << process.readAllStandardError().toStdString();
  const QStringList lines = ReportLines(report);
  // The header and one record: a cancelled run is still written to the report.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].contains(",cancelled,")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith(",SN-1,,,一键测试已取消")) << lines[1].toStdString();
}

// Frames the adapter refused and a link lost during the test are failures,
// told in both output forms; the test used to say nothing of either.
TEST(CliProductionTest, ARefusedFrameOrALostLinkFailsTheTest) {
  const RefusingAdapterFolder refusing;
  const QString& cli = refusing.cli;
  const CliRun table = Cli({"--adapter", "can2", "test", "1"}, 60000, {}, cli);
  EXPECT_EQ(table.status, cli::kExitFailed);
  // The leading newline ties the verdict to the start of a line, so the same words inside another
  // message do not count.
  EXPECT_TRUE(table.out.contains("\n不合格") && table.out.contains(" frame(s) not sent")) << table.out.toStdString();
  const CliRun json = Cli({"--adapter", "can2", "--json", "test", "1"}, 60000, {}, cli);
  EXPECT_EQ(json.status, cli::kExitFailed);
  const nlohmann::json doc = json.Json();
  ASSERT_TRUE(doc.is_object()) << json.out.toStdString();
  EXPECT_EQ(doc["ok"], false);
  EXPECT_EQ(doc["overall"], "fail");
  // The default of 0 makes a missing count fail as well.
  EXPECT_GE(doc.value("frames_not_sent", 0), 1) << doc.dump();

  // The RS-485 bench killed once the test has begun.
  QProcess bench;
  const QString pty = StartPtyBench(bench);
  ASSERT_FALSE(pty.isEmpty()) << "the bench prints its pty path first";
  QProcess process;
  process.start(QStringLiteral(VORNIX_CLI), {"--adapter", "rs485", "--port", pty, "--baud", "115200", "test", "1"});
  ASSERT_TRUE(process.waitForStarted());
  process.setReadChannel(QProcess::StandardError);
  QByteArray said;
  while (!said.contains("one-key test of servo 1") && process.waitForReadyRead(30000))
    said += process.readAllStandardError();
  ASSERT_TRUE(said.contains("one-key test of servo 1")) << said.toStdString();
  // The bench dies only after the announcement, so the port has been opened and the loss falls
  // inside the test. On Unix kill() sends SIGKILL, which leaves the bench no chance to say goodbye
  // on the link.
  bench.kill();
  bench.waitForFinished(30000);
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), cli::kExitFailed);
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  EXPECT_TRUE(out.contains("\nlink lost: ")) << out.toStdString();
  EXPECT_FALSE(out.contains("overall pass")) << out.toStdString();
}

TEST(CliProductionTest, ReportWithAnOlderHeaderIsLeftAloneAndSaidSo) {
  QTemporaryDir dir;
  const QString report = dir.filePath("report.csv");
  QFile old(report);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // This header begins with the same time,servo,version as the current one, so a check of the
  // first columns alone would take it for a match and append records that are wider than their
  // header.
  old.write("time,servo,version,direction,sensor,lock_plus_178,lock_minus_178,r_fwd,r_rev,n_fwd,n_rev,"
            "angle_plus_178,angle_minus_178,overall\r\n");
  old.close();
  const TestRun run = RunTest({"--bench", "test", "1", "--report", report, "--json"});
  EXPECT_EQ(run.status, cli::kExitOk);
  // The document names the file really written, which is not the one asked for, and the exit
  // status stays that of the passed test.
  EXPECT_EQ(run.doc.value("report", ""), dir.filePath("report-2.csv").toStdString());
  EXPECT_NE(run.doc.value("report_note", "").find("report-2.csv"), std::string::npos);
  // The old file keeps its single header line, and the new one holds a header of its own plus this
  // run's record.
  EXPECT_EQ(ReportLines(report).size(), 1);
  EXPECT_EQ(ReportLines(dir.filePath("report-2.csv")).size(), 2);
}

}  // namespace
}  // namespace vornix
