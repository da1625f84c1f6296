#include "script/script_file.h"

#include <unistd.h>

#include <cerrno>

#include "script/line_scan.h"
#include "transport/regular_file.h"

namespace vornix {

bool ScriptFile::Open(const std::string& path, int& cause) {
  Close();
  // Only a regular file: a FIFO chosen under "All Files" would block the open for ever.
  const int fd = OpenRegularFile(path, cause);
  if (fd < 0) return false;
  file_ = fdopen(fd, "rb");
  if (file_ == nullptr) {
    cause = errno;
    ::close(fd);
    return false;
  }
  return true;
}

void ScriptFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void ScriptFile::Rewind() {
  if (file_ != nullptr) {
    std::clearerr(file_);
    // Drops what is buffered, so a pass after a rewind reads the file as it is now.
    std::fflush(file_);
    std::fseek(file_, 0, SEEK_SET);
  }
}

namespace {

// Whether `c` ends a line: LF, CR LF (the LF is taken too) or a CR alone, as
// files from old Macintosh editors end their lines.
bool EndsLine(std::FILE* file, int c) {
  if (c == '\n') return true;
  if (c != '\r') return false;
  const int next = std::getc(file);
  if (next != '\n' && next != EOF) std::ungetc(next, file);
  return true;
}

}  // namespace

bool ScriptFile::ReadLine(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  int c = std::getc(file_);
  if (c == EOF) return false;
  for (; c != EOF && !EndsLine(file_, c); c = std::getc(file_))
    if (line.size() < kMaxScriptLineBytes) line.push_back(char(c));
  return true;
}

uint64_t ScriptFile::CountLines() {
  Rewind();
  uint64_t lines = 0;
  if (file_ == nullptr) return 0;
  bool open = false;  // bytes seen since the last LF
  for (int c = std::getc(file_); c != EOF; c = std::getc(file_)) {
    if (EndsLine(file_, c)) {
      ++lines;
      open = false;
    } else {
      open = true;
    }
  }
  if (open) ++lines;
  Rewind();
  return lines;
}

std::string ScriptFile::FirstNonEmptyLine() {
  Rewind();
  std::string line;
  while (ReadLine(line))
    if (!TrimScriptSpace(line).empty()) break;
  Rewind();
  return line;
}

}  // namespace vornix
