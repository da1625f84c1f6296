// vornix-cli's frame commands end to end on the in-process bench: register
// read and write, action targets and raw frames, with exit statuses and JSON.
#include <gtest/gtest.h>

#include <QFile>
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
      {{bench, "reg", "read", "200", "1", "0"},
       cli::kExitFailed,
       "伺服ID 200 超出寄存器帧的地址范围（0~127），未发送！\n"},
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

  const CliRun action = Cli({"--bench", "--fd", "--json", "action", "3", "3-位置力控模式", "70000", "0", "0", "0", "0",
                             "0", "--force", "300"});
  ASSERT_EQ(action.status, cli::kExitOk) << action.err.toStdString();
  doc = action.Json();
  EXPECT_EQ(doc["mode"], 3);
  EXPECT_TRUE(doc["data"].get<std::string>().starts_with("61 70 11 2c 01 62 00 00 2c 01 ")) << doc.dump();
}

}  // namespace
}  // namespace vornix
