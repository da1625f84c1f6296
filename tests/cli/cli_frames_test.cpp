// vornix-cli's frame commands end to end on the in-process bench: register
// read and write, action targets and raw frames, with exit statuses and JSON.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "cli/cli_command.h"
#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

TEST(CliFrames, ExitStatusesOfTheFrameCommands) {
  QTemporaryDir dir;
  QFile file(dir.filePath("bench.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[servo 5]\nregister 1 0 = 12 34\n[servo 3]\n");
  file.close();
  const QString bench = "--bench=" + file.fileName();
  const struct {
    QStringList args;
    int status;
    const char* out;  // the start of stdout
  } cases[] = {
      {{bench, "reg", "read", "5", "1", "0"}, cli::kExitOk, "12 34 \n"},
      {{bench, "reg", "read", "5", "9", "0"}, cli::kExitFailed, "no answer\n"},  // a register it does not hold
      {{bench, "reg", "write", "5", "7", "2", "01", "02"}, cli::kExitOk, "written\n"},
      {{bench, "reg", "write", "5", "7", "2", "01 02 03 04 05 06 07 08 09"},
       cli::kExitFailed,
       "当前接口每帧最多8字节，9字节的帧未发送！\n"},
      {{bench, "--fd", "reg", "write", "5", "7", "2", "01 02 03 04 05 06 07 08 09"}, cli::kExitOk, "written\n"},
      {{bench, "reg", "read", "200", "1", "0"}, cli::kExitUsage, ""},
      {{bench, "--fd", "action", "3", "5", "100", "0", "0", "0", "0", "0"},
       cli::kExitOk,
       "action sent to servo 3: 42 bytes\n"},
      {{bench, "action", "3", "0", "1", "2", "3", "4", "5", "6"},
       cli::kExitFailed,
       "当前接口每帧最多8字节，18字节的帧未发送！\n"},
      {{bench, "--fd", "action", "3", "7", "0", "0", "0", "0", "0", "0"},
       cli::kExitOk,
       "action sent to servo 3: 0 bytes\n"},
      {{bench, "send", "0x7ff", "0102 03"}, cli::kExitOk, "sent\n"},
      {{bench, "send", "0x7ff", "11223344556677889900AA"},
       cli::kExitFailed,
       "当前接口每帧最多8字节，11字节的帧未发送！\n"},
      {{bench, "--fd", "send", "0x7ff", "11223344556677889900AA"}, cli::kExitOk, "sent\n"},
      // Usage: what a manual row or a value edit would not take whole.
      {{bench, "send", "1", "11223344556677889900AABB"}, cli::kExitUsage, ""},
      {{bench, "send", "1", "01 zz"}, cli::kExitUsage, ""},
      {{bench, "reg", "write", "5", "7", "2", "zz"}, cli::kExitUsage, ""},
      {{bench, "reg", "write", "5", "7", "2"}, cli::kExitUsage, ""},
      {{bench, "reg", "read", "5", "1"}, cli::kExitUsage, ""},
      {{bench, "reg", "5", "1", "0"}, cli::kExitUsage, ""},
      {{bench, "action", "3", "5", "1", "2", "3"}, cli::kExitUsage, ""},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(c.out)) << c.args.join(' ').toStdString() << "\n" << run.out.toStdString();
  }
}

TEST(CliFrames, JsonOfARegisterReadAndAnAction) {
  const CliRun read = Cli({"--bench", "--json", "reg", "read", "2", "2", "0"});
  ASSERT_EQ(read.status, cli::kExitOk) << read.err.toStdString();
  nlohmann::json doc = read.Json();
  ASSERT_TRUE(doc.is_object()) << read.out.toStdString();
  EXPECT_EQ(doc["command"], "reg");
  EXPECT_EQ(doc["simulated"], true);
  EXPECT_EQ(doc["identifier"], 0x00020102);
  EXPECT_EQ(doc["answered"], true);
  EXPECT_EQ(doc["value"], "00 10");

  const CliRun action = Cli({"--bench", "--fd", "--json", "action", "3", "3-位置力控模式", "4464", "0", "0", "0", "0",
                             "0", "--force", "300"});
  ASSERT_EQ(action.status, cli::kExitOk) << action.err.toStdString();
  doc = action.Json();
  EXPECT_EQ(doc["mode"], 3);
  EXPECT_TRUE(doc["data"].get<std::string>().starts_with("61 70 11 2c 01 62 00 00 2c 01 ")) << doc.dump();
}

// Regression: through an adapter library that refused every frame, "send"
// printed "sent" with "ok": true and exit 0, and so did "restart".
TEST(CliFrames, AFrameTheAdapterRefusedIsAFailure) {
  const RefusingAdapterFolder refusing;
  const QString& cli = refusing.cli;
  const struct {
    QStringList args;
    const char* table;
  } cases[] = {
      {{"send", "0x101", "a6 f4 01"}, "not sent: the adapter refused the frame\n"},
      {{"restart", "1"}, "restart not sent to servo 1\n1 frame(s) not sent"},
      {{"spin", "1", "forward"}, "forward not sent to servo 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = Cli(QStringList{"--adapter", "can2"} + c.args, 60000, {}, cli);
    EXPECT_EQ(run.status, cli::kExitFailed) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(c.table)) << run.out.toStdString();
    const CliRun json = Cli(QStringList{"--adapter", "can2", "--json"} + c.args, 60000, {}, cli);
    EXPECT_EQ(json.status, cli::kExitFailed);
    const nlohmann::json doc = json.Json();
    ASSERT_TRUE(doc.is_object()) << json.out.toStdString();
    EXPECT_EQ(doc["ok"], false);
    EXPECT_GE(doc["frames_not_sent"].get<int>(), 1);
  }
}

// What reaches the adapter, frame by frame, as the library took it: each
// command's frames whole and to the servo asked for, and nothing from one
// whose frame the link cannot carry. An upgrade whose first frame the adapter
// refuses ends there with its own result, not after its time limits.
TEST(CliFrames, TheFramesThatReachTheAdapter) {
  const RefusingAdapterFolder adapter;
  const QString frames = adapter.dir.filePath("frames.txt");
  const auto taken = [&] {
    QFile file(frames);
    const QStringList lines = file.open(QIODevice::ReadOnly)
                                  ? QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                  : QStringList{};
    file.remove();
    return lines;
  };
  const QStringList environment{"VORNIX_TEST_TAKE_FRAMES=1000", "VORNIX_TEST_FRAMES_FILE=" + frames};
  const struct {
    QStringList args;
    int status;
    QStringList frames;
  } cases[] = {
      {{"send", "0x101", "a6 f4 01"}, cli::kExitOk, {"101 a6 f4 01"}},
      {{"send", "--extended", "0x1ABCDE05", "c0 ff ee"}, cli::kExitOk, {"1ABCDE05 x c0 ff ee"}},
      {{"restart", "7"}, cli::kExitOk, {"7 eb"}},
      {{"spin", "1", "forward"}, cli::kExitOk, {"1 a6 f4 01"}},
      {{"reg", "write", "5", "7", "2", "01", "02"}, cli::kExitOk, {"2070185 x 01 02"}},
      // The joint dialog's exit to every servo, then one frame per joint.
      {{"joint", "1", "-15", "720", "400"},
       cli::kExitOk,
       {"0 ff ff ff ff ff ff ff fd", "1 43 ab fa", "2 43 00 00", "3 43 38 8e"}},
      {{"reg", "write", "5", "7", "2", "01 02 03 04 05 06 07 08 09"}, cli::kExitFailed, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = Cli(QStringList{"--adapter", "can2"} + c.args, 60000, environment, adapter.cli);
    EXPECT_EQ(run.status, c.status) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(taken(), c.frames);
  }

  QFile image(adapter.dir.filePath("fw.bin"));
  ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  image.write(QByteArray(1000, '\x5a'));
  image.close();
  const CliRun upgrade = Cli({"--adapter", "can2", "--json", "upgrade", "1", image.fileName()}, 60000,
                             {"VORNIX_TEST_TAKE_FRAMES=0", "VORNIX_TEST_FRAMES_FILE=" + frames}, adapter.cli);
  EXPECT_EQ(upgrade.status, cli::kExitFailed);
  const nlohmann::json doc = upgrade.Json();
  ASSERT_TRUE(doc.is_object()) << upgrade.out.toStdString();
  EXPECT_EQ(doc["ok"], false);
  EXPECT_EQ(doc["frames_not_sent"], 1) << "the start, refused; nothing offered after it";
  ASSERT_EQ(doc["results"].size(), 1u);
  EXPECT_EQ(doc["results"][0]["result"], "适配器拒收升级帧，升级中止！");
  EXPECT_EQ(doc["results"][0]["success"], false);
  EXPECT_EQ(doc["error"], "ID:01 适配器拒收升级帧，升级中止！") << "not the last status, 开始升级！";
  EXPECT_TRUE(taken().isEmpty());
}

// Regression: numbers beyond their field were sent as their low bits, to
// other servos and registers: "reg write 5 300 33 AB" wrote register 44, sub 1;
// "joint 254" sent the third joint to ID 0; "spin 265" turned servo 9. Each
// exits with the usage status before a link is opened, naming the field.
TEST(CliFrames, NumbersBeyondTheirFieldAreUsageErrors) {
  const struct {
    QStringList args;
    const char* field;
  } cases[] = {
      {{"restart", "256"}, "ID"},
      {{"restart", "-1"}, "ID"},
      {{"restart", "0"}, "ID"},
      {{"spin", "265", "forward"}, "ID"},
      {{"spin", "0", "forward"}, "ID"},
      {{"set-id", "0", "9"}, "OLD"},
      {{"set-id", "1", "255"}, "NEW"},
      {{"factory", "save", "0"}, "ID"},
      {{"stream", "256", "1"}, "ID"},
      {{"upgrade", "256", "fw.bin"}, "ID"},
      {{"reg", "write", "5", "300", "33", "AB"}, "REG"},
      {{"reg", "write", "5", "1", "40", "AB"}, "SUB"},
      {{"reg", "read", "0", "1", "0"}, "ID"},
      {{"reg", "read", "128", "1", "0"}, "ID"},
      {{"action", "3", "0", "70000", "0", "0", "0", "0", "0"}, "TARGETS"},
      {{"action", "3", "0", "-1", "0", "0", "0", "0", "0"}, "TARGETS"},
      {{"action", "3", "3", "1", "0", "0", "0", "0", "0", "--force", "65537"}, "--force"},
      {{"action", "3", "5", "1", "0", "0", "0", "0", "0", "--speed", "65536"}, "--speed"},
      {{"action", "0", "0", "1", "0", "0", "0", "0", "0"}, "ID"},
      {{"joint", "254", "10", "20", "30"}, "ID"},
      {{"joint", "0", "10", "20", "30"}, "ID"},
      {{"mit", "enter", "0"}, "ID"},
      {{"mit", "move", "1", "--p", "inf"}, "--p"},
      {{"mit", "move", "1", "--v", "-inf"}, "--v"},
      {{"mit", "move", "1", "--kd", "nan"}, "--kd"},
      {{"send", "12345", "01"}, "ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = Cli(QStringList{"--bench"} + c.args);
    EXPECT_EQ(run.status, cli::kExitUsage) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(c.field)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty() || !run.out.contains("sent")) << run.out.toStdString();
  }
  // A stop may go to every servo.
  EXPECT_EQ(Cli({"--bench", "spin", "0", "stop"}).status, cli::kExitOk);
}

// Regression: with the RS-485 bench killed mid-run, "stream 1 5" exited 0
// after a second of records, and later ran on for its seconds: a link lost
// while a command runs ends it at once, as a failure, in both output forms.
// The stream asks for ten minutes; the deadline below is one.
TEST(CliFrames, ALinkLostDuringAStreamEndsItAsAFailure) {
  for (const bool json : {true, false}) {
    SCOPED_TRACE(json ? "--json" : "table");
    QProcess bench;
    const QString pty = StartPtyBench(bench);
    ASSERT_FALSE(pty.isEmpty()) << "the bench prints its pty path first";
    QStringList args{"--adapter", "rs485", "--port", pty, "--baud", "115200"};
    if (json) args << "--json";
    QProcess cli;
    cli.start(QStringLiteral(VORNIX_CLI), args + QStringList{"stream", "1", "600"});
    ASSERT_TRUE(cli.waitForStarted(30000));
    QByteArray out;
    for (int i = 0; i < 600 && out.count('\n') < 3; ++i) {  // records arrive: the link works
      cli.waitForReadyRead(100);
      out += cli.readAllStandardOutput();
    }
    ASSERT_GE(out.count('\n'), 3) << out.toStdString();
    bench.kill();
    bench.waitForFinished(30000);
    const bool ended = cli.waitForFinished(60000);
    if (!ended) cli.kill(), cli.waitForFinished(30000);
    ASSERT_TRUE(ended) << "the stream ran on after its link was lost";
    out += cli.readAllStandardOutput();
    EXPECT_EQ(cli.exitCode(), cli::kExitFailed);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    if (json) {
      const nlohmann::json doc = nlohmann::json::parse(lines.back().toStdString(), nullptr, false);
      ASSERT_TRUE(doc.is_object()) << lines.back().toStdString();
      EXPECT_EQ(doc["ok"], false);
      EXPECT_FALSE(doc.value("link_lost", std::string()).empty()) << doc.dump();
    } else {
      EXPECT_TRUE(out.contains("\nlink lost: ")) << out.toStdString();
    }
  }
}

}  // namespace
}  // namespace vornix
