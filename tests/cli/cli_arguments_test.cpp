// vornix-cli's argument reading on its own, in process: what reaches a run
// and what ends as a usage error before anything is opened.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_arguments.h"

namespace vornix {
namespace {

struct Read {
  cli::ParsedArguments parsed;
  std::string out, err;
};

Read ReadArguments(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  cli::ParsedArguments parsed = cli::ParseArguments(args, out, err);
  return {std::move(parsed), out.str(), err.str()};
}

TEST(CliArguments, UsageErrorsEndBeforeARun) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"scan", "extra"},
      {"--adapter", "nope", "scan"},
      {"upgrade", "3", "fw.bin", "--register-frames"},
      // A float holds no 1e39: it was read as an infinity and passed on to the frame.
      {"mit", "move", "1", "--p", "1e39"},
      {"mit", "zero", "1", "-3.5e38"},
      {"joint", "1", "0", "1e39", "0"},
      {"stream", "1", "nan"},
      {"send", "0x800", "01"},
      {"reg", "write", "5", "1", "2", "zz"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Read read = ReadArguments(args);
    EXPECT_FALSE(read.parsed.invocation);
    EXPECT_EQ(read.parsed.exitStatus, cli::kExitUsage);
    EXPECT_NE(read.err.find("Usage: vornix-cli"), std::string::npos) << read.err;
    EXPECT_EQ(read.out, "");
  }
}

// An argument that is not UTF-8 ended the run with an uncaught exception
// (exit 134) when its usage error was written as JSON.
TEST(CliArguments, AUsageErrorIsOneJsonDocumentWhateverTheBytesTyped) {
  const Read read = ReadArguments({"--adapter", "n\x89pe", "scan", "--json"});
  EXPECT_EQ(read.parsed.exitStatus, cli::kExitUsage);
  const nlohmann::json document = nlohmann::json::parse(read.out, nullptr, false);
  ASSERT_TRUE(document.is_object()) << read.out;
  EXPECT_EQ(document["exit_status"], cli::kExitUsage);
  EXPECT_NE(document["error"].get<std::string>().find("n\xEF\xBF\xBDpe"), std::string::npos) << read.out;
}

TEST(CliArguments, ARunCarriesWhatWasAsked) {
  const Read upgrade = ReadArguments({"upgrade", "--adapter", "rs485", "--bench", "7", "fw.bin", "--json"});
  ASSERT_TRUE(upgrade.parsed.invocation) << upgrade.err;
  const cli::Invocation& run = *upgrade.parsed.invocation;
  EXPECT_EQ(run.link.adapter, "485");  // the alias as the window's box text
  EXPECT_TRUE(run.link.bench);
  EXPECT_EQ(run.command.name, "upgrade");
  EXPECT_EQ(run.command.servo, 7);
  EXPECT_EQ(run.command.file, "fw.bin");
  EXPECT_TRUE(run.output.json);
  EXPECT_EQ(upgrade.out + upgrade.err, "");

  const Read send = ReadArguments({"send", "0x101", "a6 f4", "01"});
  ASSERT_TRUE(send.parsed.invocation) << send.err;
  EXPECT_EQ(send.parsed.invocation->command.identifier, 0x101u);
  EXPECT_EQ(send.parsed.invocation->command.data, (std::vector<uint8_t>{0xA6, 0xF4, 0x01}));

  for (const char* answer : {"--help", "--version"}) {
    const Read read = ReadArguments({answer});
    EXPECT_FALSE(read.parsed.invocation);
    EXPECT_EQ(read.parsed.exitStatus, cli::kExitOk);
    EXPECT_NE(read.out.find("vornix-cli"), std::string::npos) << read.out;
  }
}

}  // namespace
}  // namespace vornix
