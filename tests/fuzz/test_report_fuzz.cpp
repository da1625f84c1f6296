// libFuzzer target of the report writer: the input gives a record (its
// version text and figures) and how many writers append it at once, each a
// forked child. Whatever the record holds, the report then holds one header
// and every writer's line whole, and a line is a single line.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ops/test_report.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  vornix::OneKeyTestRecord record;
  record.servo = data[0];
  record.rFwd = int8_t(data[1]);
  record.direction = data[2] % 3;
  const int writers = 2 + data[3] % 5;
  record.version.assign(reinterpret_cast<const char*>(data) + 4, size - 4);
  const std::string line = vornix::TestReportLine(record, 0);
  FUZZ_CHECK(line.size() >= 2 && line.substr(line.size() - 2) == "\r\n");
  FUZZ_CHECK(line.find('\n') == line.size() - 1 && line.find('\r') == line.size() - 2);

  char folder[] = "/tmp/test-report-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 0;
  const std::string path = std::string(folder) + "/TestReport.csv";
  std::vector<pid_t> children;
  for (int i = 0; i < writers; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      std::string error;
      const bool appended = vornix::AppendTestReport(path, record, 0, error);
      if (!appended) std::fprintf(stderr, "writer %d: %s\n", i, error.c_str());
      _exit(appended ? 0 : 1);
    }
    if (child > 0) children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
      // libFuzzer's own timer signal
    }
    FUZZ_CHECK(ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string expected = vornix::TestReportHeader();
  for (size_t i = 0; i < children.size(); ++i) expected += line;
  FUZZ_CHECK(Read(path) == expected);
  std::remove(path.c_str());
  rmdir(folder);
  return 0;
}
