// vornix-cli: the servo operations without a window, for production lines and
// scripts. Reads its arguments, opens the adapter as the window's connect
// does, runs one command and exits with a status a caller can test.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <iostream>
#include <thread>

#include "cli/cli_arguments.h"
#include "cli/cli_command.h"
#include "cli/cli_document.h"
#include "cli/cli_link.h"
#include "cli/cli_replay.h"
#include "transport/cancel_token.h"

namespace {

// Ctrl+C (or SIGTERM) notes itself in the handler and writes one byte to a
// pipe, all a handler may do; a watcher thread then cancels the command's
// token, which wakes every wait of the command at once.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
int g_wakePipe[2] = {-1, -1};
constexpr char kInterrupted = 1, kDone = 0;

void OnInterrupt(int) {
  g_interrupted.store(true);
  const int saved = errno;
  [[maybe_unused]] const ssize_t written = write(g_wakePipe[1], &kInterrupted, 1);
  errno = saved;
}

class CancelOnInterrupt {
 public:
  explicit CancelOnInterrupt(vornix::CancelToken& cancel) {
    if (pipe2(g_wakePipe, O_CLOEXEC) != 0) return;  // then a Ctrl+C ends the program at once
    watcher_ = std::thread([&cancel] {
      char byte = kDone;
      while (read(g_wakePipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      if (byte != kInterrupted) return;
      cancel.Cancel();
      // What is running may still send its stops before the program ends.
      std::cerr << "vornix-cli: interrupted, stopping\n" << std::flush;
    });
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the program at once
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  ~CancelOnInterrupt() {
    if (!watcher_.joinable()) return;
    [[maybe_unused]] const ssize_t written = write(g_wakePipe[1], &kDone, 1);
    watcher_.join();
  }
  CancelOnInterrupt(const CancelOnInterrupt&) = delete;
  CancelOnInterrupt& operator=(const CancelOnInterrupt&) = delete;

 private:
  std::thread watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace vornix::cli;
  QCoreApplication application(argc, argv);  // the settings folder is found beside the program

  ParsedArguments parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (!parsed.invocation) return parsed.exitStatus;
  auto& [link, command, output] = *parsed.invocation;

  if (command.name == "replay" && command.dryRun) return RunReplayDryRun(command, output);
  link.settingsFolder = QCoreApplication::applicationDirPath().toStdString();
  vornix::CancelToken cancel;
  const CancelOnInterrupt interrupt(cancel);
  Link opened(link);
  std::string error;
  if (!opened.Open(error)) {
    std::cerr << "vornix-cli: " << error << "\n";
    if (output.json) PrintDocument({{"command", command.name}, {"adapter", link.adapter}}, kExitAdapter, error);
    return kExitAdapter;
  }
  const int status = RunCommand(command, opened, cancel, output);
  opened.Close();
  return g_interrupted.load() ? kExitCancelled : status;
}
