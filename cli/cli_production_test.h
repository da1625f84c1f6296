#pragma once
// vornix-cli test ID [--report FILE]: the one-key production test headless.

#include "cli/cli_command.h"

namespace vornix::cli {

// Runs the test on `command.servo`, prints its verdicts and figures, and
// appends the report line to `command.file` when one is given. kExitOk only
// on an overall pass; kExitFile when the report line could not be written.
int RunProductionTest(const Command& command, Link& link, const CancelToken& cancel, const Output& output);

}  // namespace vornix::cli
