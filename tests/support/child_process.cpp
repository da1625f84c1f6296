/*
 * Forks and execs a child with both output streams on one pipe, then reads that pipe and reaps the
 * child under millisecond limits. The constructor leaves the pid and the pipe's read end for the
 * other methods to share. Wait notes the reaping, so that the destructor and the signal calls
 * leave an ended pid alone.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace vornix {
namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  // Clamped at zero below, because poll() takes a negative timeout as no limit.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::function<bool()>& inChild) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // Built before fork(), so the child need not allocate; the pointers hold because words no longer
  // grows.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (inChild && !inChild()) _exit(kSetupFailed);
    execv(argv[0], argv.data());
    _exit(kExecFailed);
  }
  // While the parent held a write end, reading would not reach end of file after the child's exit.
  close(pipeFds[1]);
  output_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
  std::string line;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // One byte at a time: whatever follows the line end stays in the pipe for the next call.
  for (pollfd p{output_, POLLIN, 0}; poll(&p, 1, RemainingMs(deadline)) > 0;) {
    char c;
    if (read(output_, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

std::string ChildProcess::ReadAll(int timeoutMs) {
  std::string text;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (pollfd p{output_, POLLIN, 0}; poll(&p, 1, RemainingMs(deadline)) > 0;) {
    char chunk[4096];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, size_t(got));
  }
  return text;
}

int ChildProcess::Wait(int timeoutMs) {
  // A pidfd becomes readable when the child ends.
  const int ended = int(syscall(SYS_pidfd_open, pid_, 0));
  if (ended >= 0) {
    pollfd p{ended, POLLIN, 0};
    poll(&p, 1, timeoutMs);
    close(ended);
  }
  int status = 0;
  // A child still running gives 0 here, hence -1; one ended by SIGKILL gives 128 + 9 = 137.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return -1;
  ended_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProcess::Terminate() {
  // Once reaped, the pid may belong to another process.
  if (pid_ > 0 && !ended_) kill(pid_, SIGTERM);
}

void ChildProcess::Kill() {
  if (pid_ > 0 && !ended_) ::kill(pid_, SIGKILL);
}

}  // namespace vornix
