#pragma once
// The command line read into what a run needs: the connection, the command
// and the output form. Reading opens nothing and sends nothing, so every usage
// error is found before an adapter is touched.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_link.h"

namespace vornix::cli {

struct Invocation {
  LinkOptions link;  // the adapter as its box text
  Command command;
  Output output;
};

// Either the command to run, or the status the run ends with at once: 0 after
// --help or --version, kExitUsage after a usage error.
struct ParsedArguments {
  std::optional<Invocation> invocation;
  int exitStatus = kExitOk;
};

// Reads the arguments after the program's name. Help, version and usage error
// texts go to `out` and `err` here (a usage error also as the run's document on
// `out` when --json is among the arguments).
ParsedArguments ParseArguments(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace vornix::cli
