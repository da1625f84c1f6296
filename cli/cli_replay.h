#pragma once
// vornix-cli replay: a command script on the bus, as the window's "执行" runs it.

#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_command.h"
#include "ops/op_context.h"
#include "session/servo_session.h"

namespace vornix::cli {

// Runs the replay as the session's script run to its end (or until
// `cancel`); fills the result document and the table, and returns the exit status.
int RunReplay(const Command& command, ServoSession& session, const CancelToken& cancel, OpEvents& events,
              nlohmann::json& document, std::string& table);

// --dry-run: prints what each line yields, sends nothing and needs no adapter.
int RunReplayDryRun(const Command& command, const Output& output);

}  // namespace vornix::cli
