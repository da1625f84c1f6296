// vornix-cli: the servo operations without a window, for production lines and
// scripts. Reads its arguments, opens the adapter as the window's connect
// does, runs one command and exits with a status a caller can test.

#include <signal.h>

#include <QCoreApplication>
#include <atomic>
#include <iostream>

#include "cli/cli_arguments.h"
#include "cli/cli_command.h"
#include "cli/cli_document.h"
#include "cli/cli_link.h"
#include "cli/cli_replay.h"

namespace {

std::atomic<bool> g_cancel{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnInterrupt(int) { g_cancel.store(true); }

void CancelOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the program at once
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornix::cli;
  QCoreApplication application(argc, argv);  // the settings folder is found beside the program

  ParsedArguments parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (!parsed.invocation) return parsed.exitStatus;
  auto& [link, command, output] = *parsed.invocation;

  if (command.name == "replay" && command.dryRun) return RunReplayDryRun(command, output);
  link.settingsFolder = QCoreApplication::applicationDirPath().toStdString();
  CancelOnInterrupt();
  Link opened(link);
  std::string error;
  if (!opened.Open(error)) {
    std::cerr << "vornix-cli: " << error << "\n";
    if (output.json) PrintDocument({{"command", command.name}, {"adapter", link.adapter}}, kExitAdapter, error);
    return kExitAdapter;
  }
  const int status = RunCommand(command, opened, g_cancel, output);
  opened.Close();
  return g_cancel.load() ? kExitCancelled : status;
}
