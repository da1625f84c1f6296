#pragma once
// A script file read one byte per character, one line at a time: LF, CR LF
// or a CR alone ends a line; a last line without an end is a line; past the
// end every read yields an empty line.

#include <cstdint>
#include <cstdio>
#include <string>

namespace vornix {

// A line longer than this keeps its first bytes; the rest is read and dropped.
inline constexpr size_t kMaxScriptLineBytes = 1 << 20;

class ScriptFile {
 public:
  ScriptFile() = default;
  ~ScriptFile() { Close(); }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // False with the cause (an errno value) when the path cannot be read as a file.
  bool Open(const std::string& path, int& cause);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Reads the whole file counting its lines, then goes back to its start.
  uint64_t CountLines();
  void Rewind();
  // The next line; false (and an empty line) past the end or on a read error.
  bool ReadLine(std::string& line);
  // The first line that is not empty after trimming, then back to the start.
  std::string FirstNonEmptyLine();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace vornix
