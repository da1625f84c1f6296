#pragma once
// The text of the log view, kept compactly: bytes in fixed-size chunks and
// one small reference per line in fixed-size blocks, so two million lines
// cost their bytes plus twelve bytes each, appending never moves what is
// stored, and a clear gives all of it back to the system.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rx/mapped_block.h"

namespace vornix {

class LogLines {
 public:
  // Text inserted at the end. Lines end in LF (CR before it is dropped); a
  // last piece without an end stays open and the next text continues it.
  void Append(std::string_view text);
  // Empties the text at once. Giving two million lines' memory back costs
  // tens of milliseconds, so it is kept aside for ReleaseRetired.
  void Clear();
  // Gives back a few megabytes of what Clear kept aside (about a millisecond);
  // true while more is left.
  bool ReleaseRetired();

  // Counted like an edit control's lines: every line end starts a new,
  // possibly empty, line, so an empty view holds one line.
  size_t LineCount() const { return finished_ + 1; }
  // Line i of LineCount(), without its line end.
  std::string_view Line(size_t i) const;
  // The longest line seen since the last Clear, in bytes.
  size_t LongestLine() const { return longest_; }
  // The whole text with CR LF line ends, for copying out.
  std::string Text() const;

  // Bytes held by the chunks and the line references, those still to be given back included.
  size_t MemoryBytes() const;

 private:
  struct LineRef {
    uint32_t chunk;
    uint32_t offset;
    uint32_t length;
  };
  struct Chunk {
    MappedBlock block;
    size_t used = 0;
    char* Bytes() const { return static_cast<char*>(block.Data()); }
  };
  // Room for `size` more bytes of the open line at the end of the last chunk.
  void Reserve(size_t size);
  void Finish(const LineRef& line);
  const LineRef& Finished(size_t i) const;

  std::vector<Chunk> chunks_;
  std::vector<MappedBlock> lineBlocks_;  // the finished lines' references
  size_t finished_ = 0;
  std::vector<MappedBlock> retired_;  // cleared, still to be given back
  LineRef open_{0, 0, 0};             // the last line, not yet ended
  size_t longest_ = 0;
};

}  // namespace vornix
