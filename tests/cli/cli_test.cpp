// vornix-cli as a user runs it: a subprocess on the in-process bench, its
// exit status, its JSON, and Ctrl+C in the middle of an upgrade.
#include <gtest/gtest.h>

#include <set>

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

// Holds the files a test hands to the command line. Googletest builds a new fixture for each
// TEST_F, so two tests may both write fw.bin without meeting, and the folder goes away with the
// fixture after the test body has ended.
struct CliTest : testing::Test {
  QTemporaryDir dir;
  // Returns the full path, ready to be passed as an argument. The QFile goes out of scope on
  // return, which flushes and closes it, so a subprocess started afterwards reads the complete
  // content.
  QString Write(const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
};

// Each row is a process of its own with its own bench, so set-id 2 to 9 in one row leaves nothing
// behind for the rows after it. A row picks the plain bench or the one described by the file,
// depending on which servos it needs.
TEST_F(CliTest, ExitStatusTellsWhatHappened) {
  // The path is joined to the option with "=" because --bench is also used alone, directly before
  // a subcommand. In this bench servo 5 is silent, which is what the failing stream and upgrade
  // rows rely on, while servo 4 has the factory settings that the restore row needs.
  const QString bench = "--bench=" + Write("bench.txt", "[servo 4]\nfactory_id = 1\n[servo 5]\nsilent = yes\n");
  // A real, readable file, so that the upgrades of servo 5 and servo 0 end for the reason their
  // row is about and not with kExitFile.
  const QString firmware = Write("fw.bin", QByteArray(3000, 'f'));
  const struct {
    QStringList args;
    int status;
  } cases[] = {
      {{"--bench", "scan"}, cli::kExitOk},
      {{bench, "scan", "--json"}, cli::kExitOk},
      {{"--bench", "set-id", "2", "9"}, cli::kExitOk},
      {{"--bench", "set-id", "2", "255"}, cli::kExitUsage},  // NEW beyond 1..254: no frame
      {{"--bench", "set-id", "7", "8"}, cli::kExitFailed},    // nobody answers
      {{bench, "factory", "restore", "4"}, cli::kExitOk},
      {{"--bench", "factory", "save", "6"}, cli::kExitFailed},
      {{"--bench", "restart", "1"}, cli::kExitOk},
      {{"--bench", "spin", "1", "stop"}, cli::kExitOk},
      {{"--bench", "stop-all"}, cli::kExitOk},
      {{"--bench", "stop-all", "4", "5"}, cli::kExitOk},
      {{"--bench", "send", "0x101", "a6 f4 01"}, cli::kExitOk},
      {{bench, "stream", "5", "0.05"}, cli::kExitFailed},  // a silent servo streams nothing
      {{"--bench", "upgrade", "2", dir.filePath("missing.bin")}, cli::kExitFile},
      {{"--bench", "upgrade", "2", dir.path()}, cli::kExitFile},
      {{bench, "upgrade", "5", firmware}, cli::kExitFailed},
      {{"--bench", "upgrade", "0", firmware}, cli::kExitUsage},  // 0 is every servo: no frame
      {{"--channel", "socketcan:vornix-none0", "scan"}, cli::kExitAdapter},
      {{"--adapter", "rs485", "--port", dir.filePath("no-such-tty"), "--baud", "115200", "scan"}, cli::kExitAdapter},
      // Usage errors: never a crash, always the usage and 2.
      {{}, cli::kExitUsage},
      {{"frobnicate"}, cli::kExitUsage},
      {{"--bench", "set-id", "2"}, cli::kExitUsage},
      {{"--bench", "set-id", "two", "9"}, cli::kExitUsage},
      {{"--bench", "spin", "1", "sideways"}, cli::kExitUsage},
      {{"--bench", "upgrade", "--all", "1", firmware}, cli::kExitUsage},
      {{"--bench", "send", "1", "zz"}, cli::kExitUsage},
      {{"--bench", "send", "0x800", "01"}, cli::kExitUsage},  // 11 bits hold up to 0x7ff
      {{"--adapter", "nope", "scan"}, cli::kExitUsage},
      // A number that is not finite would pass every range check.
      {{"--bench", "stream", "1", "nan"}, cli::kExitUsage},
      {{"--bench", "stream", "1", "inf"}, cli::kExitUsage},
      {{"--bench", "mit", "zero", "1", "nan"}, cli::kExitUsage},
      {{"--bench", "mit", "move", "1", "--v", "-inf"}, cli::kExitUsage},
      {{"--bench", "joint", "1", "0", "1e999", "0"}, cli::kExitUsage},
      {{"--bench", "test", "1", "--report", ""}, cli::kExitUsage},
      {{"--help"}, cli::kExitOk},
      {{"upgrade", "--help"}, cli::kExitOk},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli(c.args);
    // Cli reports a crash as -1, which no exit code can equal, so a crashed run fails its row
    // whatever status was expected. EXPECT lets the remaining rows run after a mismatch, and the
    // message carries the arguments and stderr to tell the rows apart.
    EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
    if (c.status == cli::kExitUsage) EXPECT_TRUE(run.err.contains("--help")) << c.args.join(' ').toStdString();
  }
}

TEST_F(CliTest, JsonSaysWhatWasFoundAndThatItWasSimulated) {
  const CliRun scan = Cli({"--bench", "--json", "scan"});
  ASSERT_EQ(scan.status, 0);
  const json doc = scan.Json();
  // Json() parses with exceptions off, so broken output arrives as a discarded value and not as a
  // throw. The test has to stop here in that case: operator[] on a const json needs an object that
  // holds the key.
  ASSERT_TRUE(doc.is_object()) << scan.out.toStdString();
  EXPECT_EQ(doc["command"], "scan");
  EXPECT_EQ(doc["simulated"], true);
  EXPECT_EQ(doc["ok"], true);
  // The bench without a file answers as servos 1, 2 and 3 in that order, so index 1 below is servo
  // 2.
  ASSERT_EQ(doc["servos"].size(), 3u);
  EXPECT_EQ(doc["servos"][1]["id"], 2);
  EXPECT_EQ(doc["servos"][1]["identity"], "V1.0.2 bench servo 2");

  // No --json here: a stream prints JSON records anyway, one a line. Without the option no closing
  // document follows them, so the loop below can ask each line for P, V and time_us.
  const CliRun stream = Cli({"--bench", "stream", "2", "0.5"});
  ASSERT_EQ(stream.status, 0);
  // Trimming first matters: the final newline would otherwise give split an empty last element,
  // which does not parse as an object.
  const QList<QByteArray> lines = stream.out.trimmed().split('\n');
  // Half a second at 1 kHz is about 500 records. The bound is kept far below that so a loaded
  // machine does not fail the test.
  EXPECT_GT(lines.size(), 10) << "a 1 kHz stream for half a second";
  for (const QByteArray& line : lines) {
    const json record = json::parse(line.toStdString(), nullptr, false);
    ASSERT_TRUE(record.is_object()) << line.toStdString();
    EXPECT_EQ(record["servo"], 2);
    EXPECT_TRUE(record.contains("P") && record.contains("V") && record.contains("time_us"));
  }
}

TEST_F(CliTest, UpgradeAllUpgradesEveryListedServo) {
  const QString firmware = Write("fw.bin", QByteArray(2500, 'u'));
  const CliRun run = Cli({"--bench", "--json", "upgrade", "--all", firmware});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const json doc = run.Json();
  ASSERT_EQ(doc["results"].size(), 3u);
  // Without --parallel the servos are upgraded one after another, so the order of the results is
  // fixed and entry i belongs to servo i + 1; entry 0 must read "ID:01" and so on.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc["results"][i]["servo"], i + 1);
    EXPECT_EQ(doc["results"][i]["line"], QString::asprintf("ID:%02d 升级成功！", i + 1).toStdString());
  }
  EXPECT_EQ(doc["servos"].size(), 3u) << "the closing scan";
  EXPECT_TRUE(run.err.isEmpty()) << "no progress bar when stderr is no terminal: " << run.err.toStdString();
}

TEST_F(CliTest, UpgradeAllParallelUpgradesEveryListedServoAtOnce) {
  const QString firmware = Write("fw.bin", QByteArray(2500, 'p'));
  const CliRun run = Cli({"--bench", "--json", "upgrade", "--all", "--parallel", firmware});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const json doc = run.Json();
  ASSERT_EQ(doc["results"].size(), 3u);
  // Upgrades running at once may finish in any order, so the servos are collected in a set and
  // each line is checked against the servo its own entry names. Three entries that give the set
  // {1, 2, 3} also rule out a servo reported twice.
  std::set<int> servos;
  for (const json& result : doc["results"]) {
    servos.insert(result["servo"].get<int>());
    EXPECT_EQ(result["line"], QString::asprintf("ID:%02d 升级成功！", result["servo"].get<int>()).toStdString());
  }
  EXPECT_EQ(servos, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(doc["servos"].size(), 3u) << "the closing scan";

  // As a table: each servo's progress on stderr, the lines and the batch's end on stdout.
  const CliRun table = Cli({"--bench", "upgrade", "--all", "--parallel", firmware});
  ASSERT_EQ(table.status, 0) << table.err.toStdString();
  for (int servo = 1; servo <= 3; ++servo) {
    // The doubled percent sign is asprintf's escape, so servo 1 is looked for as "ID:01 100%".
    // Output is decoded as UTF-8 before the search because the result lines are Chinese text.
    EXPECT_TRUE(QString::fromUtf8(table.err).contains(QString::asprintf("ID:%02d 100%%", servo))) << table.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(table.out).contains(QString::asprintf("ID:%02d 升级成功！", servo))) << table.out.toStdString();
  }
  EXPECT_TRUE(QString::fromUtf8(table.out).contains("升级操作完成")) << table.out.toStdString();
  EXPECT_EQ(Cli({"--bench", "upgrade", "2", "--parallel", firmware}).status, cli::kExitUsage) << "--parallel needs --all";
}

TEST_F(CliTest, CtrlCDuringAnUpgradeStopsItAndReleasesTheAdapter) {
  const QString firmware = Write("fw.bin", QByteArray(60000, 'c'));  // seconds over a classic link
  QProcess process;
  process.start(QStringLiteral(VORNIX_CLI), {"--bench", "--json", "upgrade", "2", firmware});
  ASSERT_TRUE(process.waitForStarted());
  // The signal has to land in the middle of the transfer. Much earlier, the program may not have
  // reached the upgrade yet; much later, the transfer could be over. The state check that follows
  // catches the second case before a signal is sent to a process that has ended.
  QThread::msleep(700);
  ASSERT_EQ(process.state(), QProcess::Running);
  ::kill(pid_t(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(30000)) << "the transfer ends, not after its seconds over the link";
  // Death by an unhandled SIGINT would show as CrashExit, so this tells a program that wound down
  // and chose its own exit code from one that was simply killed.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), cli::kExitCancelled);
  const json doc = json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
  EXPECT_EQ(doc["ok"], false);
  EXPECT_TRUE(doc["results"].empty()) << "no success claimed";
}

}  // namespace
}  // namespace vornix
