// The window's and the command line's --help and --version, run as a user
// runs them on a terminal: no display, no offscreen platform.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/child_process.h"

namespace vornix {
namespace {

struct Answer {
  int status;
  std::string output;
};

Answer RunWithoutDisplay(const std::string& program, const std::string& option) {
  ChildProcess child(program, {option}, [] {
    return unsetenv("DISPLAY") == 0 && unsetenv("WAYLAND_DISPLAY") == 0 && unsetenv("QT_QPA_PLATFORM") == 0;
  });
  EXPECT_TRUE(child.Started());
  Answer answer;
  answer.output = child.ReadAll(30000);
  answer.status = child.Wait(30000);
  return answer;
}

TEST(TerminalAnswers, HelpAndVersionNeedNoDisplay) {
  const std::string version = VORNIX_VERSION;
  const struct {
    const char* program;
    const char* option;
    std::string expected;
  } cases[] = {
      {VORNIX_PC_TOOLS, "--help", "--version"},
      {VORNIX_PC_TOOLS, "-h", "vornix-cli"},
      {VORNIX_PC_TOOLS, "--version", "VornixPCTools " + version + "\n"},
      {VORNIX_CLI, "--version", "vornix-cli " + version + "\n"},
      {VORNIX_CLI, "--help", "--version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.option);
    const Answer answer = RunWithoutDisplay(c.program, c.option);
    EXPECT_EQ(answer.status, 0) << answer.output;
    EXPECT_NE(answer.output.find(c.expected), std::string::npos) << answer.output;
  }
}

TEST(TerminalAnswers, OneVersionTextFromTheBuild) {
  // Debian's version rules: digits and dots here, as the package is named.
  EXPECT_EQ(std::string(VORNIX_VERSION).find_first_not_of("0123456789."), std::string::npos);
}

}  // namespace
}  // namespace vornix
