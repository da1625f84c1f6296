#include "rx/log_lines.h"

#include <algorithm>
#include <cstring>

namespace vornix {
namespace {

constexpr size_t kChunkBytes = size_t(1) << 20;
constexpr size_t kLinesPerBlock = size_t(1) << 16;
// Given back per step after a clear: about a millisecond of unmapping.
constexpr size_t kReleasedPerStep = size_t(4) << 20;

}  // namespace

void LogLines::Reserve(size_t size) {
  if (!chunks_.empty()) {
    const Chunk& last = chunks_.back();
    if (last.used + size <= last.block.Size()) return;
  }
  // The open line moves to a fresh chunk large enough for it and the new bytes.
  const size_t needed = open_.length + size;
  Chunk fresh{MappedBlock(std::max(kChunkBytes, needed))};
  if (open_.length > 0) std::memcpy(fresh.Bytes(), chunks_[open_.chunk].Bytes() + open_.offset, open_.length);
  fresh.used = open_.length;
  if (!chunks_.empty() && open_.length > 0) chunks_[open_.chunk].used -= open_.length;
  chunks_.push_back(std::move(fresh));
  open_ = {uint32_t(chunks_.size() - 1), 0, open_.length};
}

bool LogLines::ReleaseRetired() {
  for (size_t released = 0; !retired_.empty() && released < kReleasedPerStep; retired_.pop_back())
    released += retired_.back().Size();
  return !retired_.empty();
}

void LogLines::Append(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view piece = text.substr(0, end);
    const bool ended = end != std::string_view::npos;
    if (ended && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    Reserve(piece.size());
    Chunk& chunk = chunks_.back();
    std::memcpy(chunk.Bytes() + chunk.used, piece.data(), piece.size());
    chunk.used += piece.size();
    open_.length += uint32_t(piece.size());
    longest_ = std::max<size_t>(longest_, open_.length);
    if (!ended) break;
    Finish(open_);
    open_ = {uint32_t(chunks_.size() - 1), uint32_t(chunk.used), 0};
    text.remove_prefix(end + 1);
  }
}

void LogLines::Finish(const LineRef& line) {
  if (finished_ % kLinesPerBlock == 0) lineBlocks_.emplace_back(kLinesPerBlock * sizeof(LineRef));
  static_cast<LineRef*>(lineBlocks_.back().Data())[finished_ % kLinesPerBlock] = line;
  ++finished_;
}

const LogLines::LineRef& LogLines::Finished(size_t i) const {
  return static_cast<const LineRef*>(lineBlocks_[i / kLinesPerBlock].Data())[i % kLinesPerBlock];
}

void LogLines::Clear() {
  for (Chunk& chunk : chunks_) retired_.push_back(std::move(chunk.block));
  for (MappedBlock& block : lineBlocks_) retired_.push_back(std::move(block));
  chunks_ = std::vector<Chunk>();
  lineBlocks_ = std::vector<MappedBlock>();
  finished_ = 0;
  open_ = {0, 0, 0};
  longest_ = 0;
}

std::string_view LogLines::Line(size_t i) const {
  if (i > finished_) return {};
  const LineRef& ref = i < finished_ ? Finished(i) : open_;
  if (ref.length == 0) return {};
  return {chunks_[ref.chunk].Bytes() + ref.offset, ref.length};
}

std::string LogLines::Text() const {
  std::string text;
  for (size_t i = 0; i < finished_; ++i) text.append(Line(i)).append("\r\n");
  text.append(Line(finished_));
  return text;
}

size_t LogLines::MemoryBytes() const {
  size_t bytes = chunks_.capacity() * sizeof(Chunk) + lineBlocks_.capacity() * sizeof(MappedBlock);
  for (const MappedBlock& b : lineBlocks_) bytes += b.Size();
  for (const Chunk& c : chunks_) bytes += c.block.Size();
  for (const MappedBlock& b : retired_) bytes += b.Size();
  return bytes;
}

}  // namespace vornix
