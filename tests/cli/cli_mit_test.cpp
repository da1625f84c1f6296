// vornix-cli's MIT and joint commands as a user runs them on the in-process
// bench: the frame each sends, its exit status, its refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_command.h"

#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

using nlohmann::json;

// Runs MIT and joint commands through the shared Cli helper and checks the exit status together
// with fields of the JSON reply. MitCli adds the bench and JSON options, so a case holds just the
// command. Expected frames and codes are literals, which pins scaling, limits and byte order to
// the bit.
struct MitRun {
  int status = -1;
  json out;
};

MitRun MitCli(QStringList args) {
  args.prepend("--bench");
  args << "--json";
  const CliRun run = Cli(args, 30000);
  return {run.status, run.Json()};
}

TEST(CliMit, EachActionSendsItsFrame) {
  // PI is 16384 counts, so -3.14159 truncates to -16383, which is 0xC001 and travels low byte
  // first as 01 c0. A --p of 10 is cut to 2PI, three quarters of a -4PI to 4PI scale: 0.75 * 65535
  // truncates to 49151, or bf ff.
  const struct {
    QStringList args;
    const char* frame;
  } cases[] = {
      {{"mit", "enter", "1"}, "ff ff ff ff ff ff ff fc"},
      {{"mit", "exit", "2"}, "ff ff ff ff ff ff ff fd"},
      {{"mit", "zero", "1", "-3.14159"}, "ff ff ff ff ff 01 c0 fe"},
      {{"mit", "zero", "1"}, "ff ff ff ff ff 00 00 fe"},
      {{"mit", "move", "1"}, "7f ff 7f f0 00 00 07 ff"},
      {{"mit", "move", "1", "--kd", "150"}, "7f ff 7f f0 00 ff f7 ff"},
      {{"mit", "move", "1", "--p", "-20", "--range", "p:5:1"}, "00 00 7f f0 00 00 07 ff"},
      {{"mit", "move", "1", "--p", "10"}, "bf ff 7f f0 00 00 07 ff"},
  };
  for (const auto& c : cases) {
    const MitRun run = MitCli(c.args);
    EXPECT_EQ(run.status, cli::kExitOk) << c.args.join(' ').toStdString();
    EXPECT_EQ(run.out.value("frame", ""), c.frame) << c.args.join(' ').toStdString();
  }
  const MitRun limited = MitCli({"mit", "move", "1", "--p", "10"});
  EXPECT_FLOAT_EQ(limited.out["targets"]["p"].get<float>(), 6.2831853f) << "the 2PI limit, written back";
  const MitRun unlimited = MitCli({"mit", "move", "1", "--p", "10", "--no-2pi"});
  EXPECT_FLOAT_EQ(unlimited.out["targets"]["p"].get<float>(), 10.0f);
}

TEST(CliMit, JointSendsALegsThreeCodes) {
  const MitRun degrees = MitCli({"joint", "1", "-15", "720", "400"});
  ASSERT_EQ(degrees.status, cli::kExitOk);
  ASSERT_EQ(degrees.out["joints"].size(), 3u);
  // Degrees scale by 16384/180, lose their fraction and keep 16 bits: -15 gives -1365 (0xFAAB),
  // 720 gives 65536 and wraps to 0, 400 gives 36408 (0x8E38).
  EXPECT_EQ(degrees.out["joints"][0]["code"], 0xFAAB);
  EXPECT_EQ(degrees.out["joints"][1]["code"], 0);
  EXPECT_EQ(degrees.out["joints"][2]["code"], 0x8E38);
  EXPECT_EQ(degrees.out["joints"][2]["servo"], 3);
  const MitRun radians = MitCli({"joint", "4", "3.14159", "1", "0", "--radians"});
  ASSERT_EQ(radians.status, cli::kExitOk);
  EXPECT_EQ(radians.out["joints"][0]["code"], 16383);
  EXPECT_EQ(radians.out["joints"][1]["code"], 5215);
  EXPECT_EQ(radians.out["joints"][0]["servo"], 4);
}

TEST(CliMit, RefusesWhatNoFrameCanCarry) {
  // 1e13 and 1e30 are well-formed numbers, so those two cases need a check of magnitude, not just
  // of syntax.
  const QStringList usage[] = {
      {"mit", "sideways", "1"},
      {"mit", "move", "1", "--range", "q:0:1"},
      {"mit", "move", "1", "--range", "p:0"},
      {"mit", "zero", "1", "1e13"},
      {"joint", "1", "2", "3"},
      {"joint", "1", "0", "1e30", "0"},
      {"mit", "move", "1", "--p", "nan"},
  };
  for (const QStringList& args : usage) EXPECT_EQ(MitCli(args).status, cli::kExitUsage) << args.join(' ').toStdString();
}

}  // namespace
}  // namespace vornix
