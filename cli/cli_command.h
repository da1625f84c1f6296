#pragma once
// One command of the command line, read from its arguments, and how it runs
// on an open link.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_link.h"
#include "cli/cli_mit.h"
#include "transport/cancel_token.h"

namespace vornix::cli {

// The command line's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // no answer, refused, transfer failed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitAdapter = 3;   // adapter or library could not be opened
inline constexpr int kExitFile = 4;
inline constexpr int kExitCancelled = 130;

struct Command {
  std::string name;  // scan, set-id, factory, restart, spin, stop-all, upgrade, stream, send, mit, joint, replay, test
  int servo = 0;
  int newId = 0;
  std::string action;  // factory: save | restore; spin: forward | reverse | stop; reg: read | write
  std::string file;  // upgrade: the image; test: the report
  bool all = false;
  bool parallel = false;  // upgrade --all: every servo at the same time
  // reg: the register, its sub-index and the value text of a write.
  int reg = 0;
  int sub = 0;
  std::string value;
  // action: the mode text (its first digit counts), six targets, the global speed and force.
  std::string modeText;
  std::vector<int> targets;
  int speed = 5000;
  int force = 2000;
  bool registerFrames = false;
  double seconds = 0;
  bool plotJuggler = false;  // stream: the records also go to the telemetry port
  uint32_t identifier = 0;
  std::vector<uint8_t> data;
  bool extended = false;
  std::vector<int> servos;  // stop-all: these, or every servo a scan lists
  MitArguments mit;  // mit, joint
  // replay
  bool loop = false;
  bool simulation = true;       // replay: send-only simulation mode, as the window starts
  bool fullSimulation = false;  // replay --full-simulation: no SimulationMode frames
  int interval = 10;
  bool dryRun = false;  // replay --dry-run: what each line yields, nothing sent
  // test: who tests which unit where, and what the unit is expected to be.
  std::string serial, operatorName, station;
  std::optional<int> expectedId;
  std::optional<std::string> expectedVersion;
};

struct Output {
  bool json = false;
};

// Runs the command and prints its result to stdout; returns the exit status.
int RunCommand(const Command& command, Link& link, const CancelToken& cancel, const Output& output);

}  // namespace vornix::cli
