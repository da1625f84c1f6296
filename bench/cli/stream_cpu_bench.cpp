// The CPU of `vornix-cli --bench stream 1 SECONDS` (servo 1 streams at 1 kHz
// on the in-process bench): the whole process's user and system time over its
// run, as a share of one core, and the records it printed. An argument gives
// the seconds (10 by default).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  const std::string seconds = argc > 1 ? argv[1] : "10";
  char output[] = "/tmp/stream_cpu_bench_XXXXXX";
  const int out = mkstemp(output);
  if (out < 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  char* const args[] = {const_cast<char*>(VORNIX_CLI), const_cast<char*>("--bench"),       const_cast<char*>("stream"),
                        const_cast<char*>("1"),        const_cast<char*>(seconds.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, VORNIX_CLI, &actions, nullptr, args, environ) != 0) return 1;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long records = 0;
  if (FILE* f = std::fopen(output, "r")) {
    for (int c; (c = std::fgetc(f)) != EOF;) records += c == '\n';
    std::fclose(f);
  }
  ::close(out);
  ::unlink(output);
  const auto secondsOf = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  const double user = secondsOf(usage.ru_utime), system = secondsOf(usage.ru_stime);
  std::printf(
      "vornix-cli --bench stream 1 %s: %ld records in %.1f s, CPU %.2f %% of one core (user %.2f s, "
      "system %.2f s; goal at most 1.5 %%), exit status %d\n",
      seconds.c_str(), records, wall, 100.0 * (user + system) / wall, user, system,
      WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
