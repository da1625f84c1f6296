#pragma once
// The growable byte buffer a record is packed into: 8192 bytes at first,
// doubling as needed. msgpack-cxx's packer writes into it.

#include <cstddef>
#include <span>
#include <vector>

namespace vornix {

inline constexpr size_t kRecordBufferStart = 8192;

class RecordBuffer {
 public:
  RecordBuffer() { bytes_.reserve(kRecordBufferStart); }
  void write(const char* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
  std::span<const char> Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  // Drops what was written after the first `size` bytes; the room stays.
  void Truncate(size_t size) { bytes_.resize(size); }

 private:
  std::vector<char> bytes_;
};

}  // namespace vornix
