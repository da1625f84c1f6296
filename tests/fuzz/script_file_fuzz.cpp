// libFuzzer target of the script file reader: the input's bytes as a file,
// read line by line as a run reads it, must give the lines of a plain
// reference split (LF, CR LF or a CR alone end a line; a line keeps its first
// megabyte), as many as the count says, and so the same frames. A first byte
// FF repeats the rest until the file holds a line longer than the cut.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_file.h"
#include "script/text_script.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::vector<std::string> ReferenceLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (line.size() < vornix::kMaxScriptLineBytes) line.push_back(c);
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0xFF && !bytes.empty())
    while (bytes.size() <= vornix::kMaxScriptLineBytes + 16) bytes += bytes;
  const int fd = memfd_create("script", MFD_CLOEXEC);
  if (fd < 0) return 0;
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
  vornix::ScriptFile file;
  int cause = 0;
  FUZZ_CHECK(file.Open("/proc/self/fd/" + std::to_string(fd), cause));
  const std::vector<std::string> expected = ReferenceLines(bytes);
  FUZZ_CHECK(file.CountLines() == expected.size());
  std::string line;
  size_t parsed = 0;
  for (const std::string& want : expected) {
    FUZZ_CHECK(file.ReadLine(line));
    FUZZ_CHECK(line == want);
    // The same text reads the same: a megabyte of lines parsed would only slow the search.
    if (line.size() > 4096 || ++parsed > 256) continue;
    const vornix::ScriptLine read = vornix::ParseTextLine(line, 7), reference = vornix::ParseTextLine(want, 7);
    FUZZ_CHECK(read.kind == reference.kind && read.identifier == reference.identifier &&
               read.dataCount == reference.dataCount);
  }
  FUZZ_CHECK(!file.ReadLine(line) && line.empty());
  close(fd);
  return 0;
}
