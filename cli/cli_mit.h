#pragma once
// The MIT protocol and quadruped joint commands of the command line:
//   mit enter|exit ID, mit zero ID [POSITION], mit move ID [--p ...] [--range ...]
//   joint ID A1 A2 A3 [--radians]

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ops/op_context.h"

namespace CLI {
class App;
}

namespace vornix::cli {

struct MitArguments {
  std::string action;  // enter | exit | zero | move
  float position = 0;  // zero: the position the servo takes as its own, rad
  // move: the targets P, V, T, KP, KD, and ranges other than the defaults ("p:-6.28:6.28").
  std::optional<float> targets[5];
  std::vector<std::string> ranges;
  bool noTwoPiLimit = false;
  std::vector<float> angles;  // joint: the three angles
  bool radians = false;
};

struct Command;

// Adds the two subcommands, reading into `command`.
void RegisterMitCommands(CLI::App& app, Command& command);

// Runs "mit" or "joint" on the link; fills the result document and the table.
int RunMitCommand(const Command& command, const OpContext& context, nlohmann::json& document, std::string& table);

}  // namespace vornix::cli
