#pragma once
// The command line's register and action commands, and the reading of the
// hex texts of its frame commands.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_events.h"
#include "ops/op_context.h"
#include "session/servo_session.h"

namespace vornix::cli {

// The bytes of a hex text as the window's rows read it, when the text is
// nothing but those bytes (at most `maxBytes`) and white space; nothing when
// it is empty or holds anything else.
std::optional<std::vector<uint8_t>> WholeHexBytes(const std::string& text, size_t maxBytes);

// "reg read" and "reg write": the result goes into `document` and `table`;
// returns the exit status. The read is the session's sequence; `cancel`
// (Ctrl+C) ends it.
int RunRegisterCommand(const Command& command, ServoSession& session, const CancelToken* cancel, CliEvents& events,
                       nlohmann::json& document, std::string& table);
// "action": the six targets of one action row in the mode given.
int RunActionCommand(const Command& command, const OpContext& context, CliEvents& events, nlohmann::json& document,
                     std::string& table);

}  // namespace vornix::cli
