// vornix-cli's manners: a usage error shows the command's usage line and exits
// 2 before any frame; with --json every run, failures included, prints one
// document naming its schema, whether it succeeded, the exit status and the error.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "tests/cli/cli_run.h"

namespace vornix {
namespace {

using nlohmann::json;

// No text value ends in a blank: "01 " was a register value.
void ExpectNoTrailingBlanks(const json& value, const std::string& where) {
  // Walks the document recursively and builds the path for the message on the way down: a member
  // adds its key and an array adds "[]", as in "document.servos[].identity". Numbers, booleans and
  // null match no branch and pass.
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // The cast is needed because isspace is undefined for negative values, and the bytes of UTF-8
    // text are negative where char is signed. An empty string has no back() and is accepted before
    // it is asked for.
    EXPECT_TRUE(text.empty() || !std::isspace(static_cast<unsigned char>(text.back()))) << where << ": " << text;
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) ExpectNoTrailingBlanks(item, where + "." + key);
  } else if (value.is_array()) {
    for (const json& item : value) ExpectNoTrailingBlanks(item, where + "[]");
  }
}

TEST(CliUsage, UsageErrorsShowTheCommandsUsageLine) {
  const struct {
    QStringList args;
    const char* usage;
    const char* what;
  } cases[] = {
      {{"--bench", "set-id", "2"}, "Usage: vornix-cli set-id [OPTIONS] OLD NEW", "NEW"},
      {{"--bench", "reg", "read", "1"}, "Usage: vornix-cli reg read [OPTIONS] ID REG SUB", "REG"},
      {{"--bench", "spin", "1", "sideways"}, "Usage: vornix-cli spin [OPTIONS] ID DIRECTION", "sideways"},
      // Register frames are CAN FD frames: refused before the adapter opens, not after 30 s of silence.
      {{"--bench", "upgrade", "3", "fw.bin", "--register-frames"}, "Usage: vornix-cli upgrade", "--fd"},
      {{"--bench", "stream", "1", "-1"}, "Usage: vornix-cli stream", "SECONDS"},
      // Sent mode 0 and exited 1.
      {{"--bench", "action", "1", "x", "0", "0", "0", "0", "0", "0"}, "Usage: vornix-cli action", "digit"},
      {{}, "Usage: vornix-cli [OPTIONS] SUBCOMMAND", "subcommand"},
  };
  // Each row runs twice. The plain run must explain itself on stderr and leave stdout empty, so
  // that a script reading stdout gets nothing it could take for a result; the second run, with
  // --json, must put the same facts into a document.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = Cli(c.args, 20000);
    EXPECT_EQ(run.status, cli::kExitUsage) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.usage)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.what)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    // This variable hides the alias of the same name for the rest of the loop body, which is why
    // the document's type is spelled out in full below. The option is appended to a copy of the
    // arguments, since the table is const.
    const CliRun json = Cli(QStringList(c.args) << "--json", 20000);
    EXPECT_EQ(json.status, cli::kExitUsage);
    const nlohmann::json doc = json.Json();
    ASSERT_TRUE(doc.is_object()) << json.out.toStdString();
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["ok"], false);
    EXPECT_EQ(doc["exit_status"], cli::kExitUsage);
    // value() falls back to an empty string when the key is absent, so a document without an error
    // fails this check instead of breaking off the test.
    EXPECT_NE(doc.value("error", "").find(c.what), std::string::npos) << doc.dump();
    // rfind with position 0 can match only at the very start, so this asks that the usage text
    // begins with the expected line. The stderr check above accepts it anywhere.
    EXPECT_EQ(doc.value("usage", "").rfind(c.usage, 0), 0u) << doc.dump();
  }
}

TEST(CliUsage, EveryJsonRunPrintsOneDocument) {
  QTemporaryDir dir;
  const struct {
    QStringList args;
    int status;
  } cases[] = {
      {{"--bench", "scan"}, cli::kExitOk},
      {{"--bench", "reg", "read", "1", "1", "0"}, cli::kExitOk},
      {{"--bench", "set-id", "7", "8"}, cli::kExitFailed},  // nobody answers
      {{"--bench", "upgrade", "2", dir.filePath("missing.bin")}, cli::kExitFile},
      {{"--bench", "replay", dir.filePath("missing.txt"), "--dry-run"}, cli::kExitFile},
      // The adapter failures printed no JSON at all.
      {{"--channel", "socketcan:vornix-none0", "scan"}, cli::kExitAdapter},
      {{"--adapter", "rs485", "--port", dir.filePath("no-such-tty"), "scan"}, cli::kExitAdapter},
      {{"--adapter", "rs485", "scan"}, cli::kExitAdapter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = Cli(QStringList(c.args) << "--json");
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    // One newline in the whole output means the document is printed on a single line and nothing
    // else, such as a table or a second document, stands beside it.
    EXPECT_EQ(run.out.count('\n'), 1) << run.out.toStdString();
    const json doc = run.Json();
    ASSERT_TRUE(doc.is_object()) << run.out.toStdString();
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["ok"], c.status == cli::kExitOk);
    EXPECT_EQ(doc["exit_status"], c.status);
    // Checked in both directions: a failed run must carry an error, and a successful one must not
    // have the key at all, not even with an empty text.
    EXPECT_EQ(doc.contains("error"), c.status != cli::kExitOk) << doc.dump();
    if (doc.contains("error")) {
      EXPECT_FALSE(doc["error"].get<std::string>().empty());
    }
    ExpectNoTrailingBlanks(doc, "document");
  }
}

TEST(CliUsage, StreamRecordsNameTheSchemaAndEndInTheRunsDocument) {
  const CliRun run = Cli({"--bench", "--json", "stream", "2", "0.05"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
  const QList<QByteArray> lines = run.out.trimmed().split('\n');
  // At least three lines: two records and the closing document. This also keeps lines.back() below
  // from being called on an empty list.
  ASSERT_GT(lines.size(), 2);
  for (const QByteArray& line : lines) {
    const json record = json::parse(line.toStdString(), nullptr, false);
    ASSERT_TRUE(record.is_object()) << line.toStdString();
    // The loop includes the last line, so records and closing document alike must name the schema.
    EXPECT_EQ(record["schema"], 1);
  }
  const json last = json::parse(lines.back().toStdString());
  EXPECT_EQ(last["command"], "stream");
  EXPECT_EQ(last["ok"], true);
  // The closing document counts the records but not itself: 51 lines have to report 50.
  EXPECT_EQ(last["records"], lines.size() - 1);
}

TEST(CliUsage, VersionIsTheWindowsVersion) {
  const CliRun run = Cli({"--version"});
  EXPECT_EQ(run.status, 0);
  // VORNIX_VERSION is a string literal that the compiler joins to the program name, so the test
  // follows the version the build was given.
  EXPECT_EQ(run.out.trimmed().toStdString(), "vornix-cli " VORNIX_VERSION);
}

}  // namespace
}  // namespace vornix
