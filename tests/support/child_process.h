#pragma once
// A program the tests start: fork() and exec(), its standard output and error
// on one pipe. Not QProcess: that starts its child vfork-style, in this
// process's memory, and ThreadSanitizer then takes the child's steps for this
// process's own and misreads every later lock.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vornix {

class ChildProcess {
 public:
  // `inChild` runs in the child before exec (for example to change user);
  // when it returns false the child exits with status kSetupFailed.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::function<bool()>& inChild = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  static constexpr int kSetupFailed = 126;
  // The program could not be started (after `inChild`): for example a user it
  // changed to may not enter a folder on the program's path.
  static constexpr int kExecFailed = 127;

  bool Started() const { return pid_ > 0; }
  // One line of its output without the line end; what came when the time ran out.
  std::string ReadLine(int timeoutMs);
  // Everything it writes until it closes its output or the time runs out.
  std::string ReadAll(int timeoutMs);
  // Its exit status (128 + signal when a signal ended it), or -1 when it did not end in time.
  int Wait(int timeoutMs);
  void Terminate();
  // Ends it at once (SIGKILL): nothing of its own runs on the way out.
  void Kill();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool ended_ = false;
};

}  // namespace vornix
