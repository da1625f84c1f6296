#pragma once
// One command of the command line, read from its arguments, and how it runs
// on an open link.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_link.h"

namespace vornix::cli {

// The command line's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // no answer, refused, transfer failed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitAdapter = 3;   // adapter or library could not be opened
inline constexpr int kExitFile = 4;
inline constexpr int kExitCancelled = 130;

struct Command {
  std::string name;  // scan, set-id, factory, restart, spin, upgrade, stream, send, test
  int servo = 0;
  int newId = 0;
  std::string action;  // factory: save | restore; spin: forward | reverse | stop
  std::string file;  // upgrade: the image; test: the report
  bool all = false;
  bool registerFrames = false;
  double seconds = 0;
  uint32_t identifier = 0;
  std::vector<uint8_t> data;
  bool extended = false;
};

struct Output {
  bool json = false;
};

// Runs the command and prints its result to stdout; returns the exit status.
int RunCommand(const Command& command, Link& link, const std::atomic<bool>& cancel, const Output& output);

// Frame data as hex bytes, with or without blanks between them ("a6 f4 01",
// "a6f401"); nothing when a character is not hex, a byte is cut in half or
// there are more than 64.
std::optional<std::vector<uint8_t>> ParseHexData(const std::string& text);

}  // namespace vornix::cli
