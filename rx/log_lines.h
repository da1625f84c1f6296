#pragma once
// The text of the log view, kept compactly: bytes in fixed-size chunks and
// one small reference per line, so two million lines cost their bytes plus
// twelve bytes each, and appending never moves what is stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

class LogLines {
 public:
  // Text inserted at the end. Lines end in LF (CR before it is dropped); a
  // last piece without an end stays open and the next text continues it.
  void Append(std::string_view text);
  void Clear();

  // Counted like an edit control's lines: every line end starts a new,
  // possibly empty, line, so an empty view holds one line.
  size_t LineCount() const { return lines_.size() + 1; }
  // Line i of LineCount(), without its line end.
  std::string_view Line(size_t i) const;
  // The longest line seen since the last Clear, in bytes.
  size_t LongestLine() const { return longest_; }
  // The whole text with CR LF line ends, for copying out.
  std::string Text() const;

  // Bytes held by the chunks and the line references.
  size_t MemoryBytes() const;

 private:
  struct LineRef {
    uint32_t chunk;
    uint32_t offset;
    uint32_t length;
  };
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    size_t used = 0;
  };
  // Room for `size` more bytes of the open line at the end of the last chunk.
  void Reserve(size_t size);

  std::vector<Chunk> chunks_;
  std::vector<LineRef> lines_;  // finished lines
  LineRef open_{0, 0, 0};       // the last line, not yet ended
  size_t longest_ = 0;
};

}  // namespace vornix
