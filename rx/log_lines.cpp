#include "rx/log_lines.h"

#include <algorithm>
#include <cstring>

namespace vornix {
namespace {

constexpr size_t kChunkBytes = size_t(1) << 20;

}  // namespace

void LogLines::Reserve(size_t size) {
  if (!chunks_.empty()) {
    const Chunk& last = chunks_.back();
    if (last.used + size <= last.capacity) return;
  }
  // The open line moves to a fresh chunk large enough for it and the new bytes.
  const size_t needed = open_.length + size;
  Chunk fresh;
  fresh.capacity = std::max(kChunkBytes, needed);
  fresh.bytes = std::make_unique_for_overwrite<char[]>(fresh.capacity);
  if (open_.length > 0) std::memcpy(fresh.bytes.get(), chunks_[open_.chunk].bytes.get() + open_.offset, open_.length);
  fresh.used = open_.length;
  if (!chunks_.empty() && open_.length > 0) chunks_[open_.chunk].used -= open_.length;
  chunks_.push_back(std::move(fresh));
  open_ = {uint32_t(chunks_.size() - 1), 0, open_.length};
}

void LogLines::Append(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view piece = text.substr(0, end);
    const bool ended = end != std::string_view::npos;
    if (ended && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    Reserve(piece.size());
    Chunk& chunk = chunks_.back();
    std::memcpy(chunk.bytes.get() + chunk.used, piece.data(), piece.size());
    chunk.used += piece.size();
    open_.length += uint32_t(piece.size());
    longest_ = std::max<size_t>(longest_, open_.length);
    if (!ended) break;
    lines_.push_back(open_);
    open_ = {uint32_t(chunks_.size() - 1), uint32_t(chunk.used), 0};
    text.remove_prefix(end + 1);
  }
}

void LogLines::Clear() {
  chunks_.clear();
  lines_ = {};
  open_ = {0, 0, 0};
  longest_ = 0;
}

std::string_view LogLines::Line(size_t i) const {
  const LineRef& ref = i < lines_.size() ? lines_[i] : open_;
  if (i > lines_.size() || ref.length == 0) return {};
  return {chunks_[ref.chunk].bytes.get() + ref.offset, ref.length};
}

std::string LogLines::Text() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) text.append(Line(i)).append("\r\n");
  text.append(Line(lines_.size()));
  return text;
}

size_t LogLines::MemoryBytes() const {
  size_t bytes = lines_.capacity() * sizeof(LineRef) + chunks_.capacity() * sizeof(Chunk);
  for (const Chunk& c : chunks_) bytes += c.capacity;
  return bytes;
}

}  // namespace vornix
