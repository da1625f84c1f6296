#pragma once
// A block of memory mapped straight from the system and unmapped when it
// goes: what a large store that is cleared now and then holds, so that a
// clear gives the memory back instead of leaving it in the allocator's heap.

#include <cstddef>

namespace vornix {

class MappedBlock {
 public:
  MappedBlock() = default;
  explicit MappedBlock(size_t bytes);  // throws std::bad_alloc when refused
  MappedBlock(MappedBlock&& other) noexcept;
  MappedBlock& operator=(MappedBlock&& other) noexcept;
  ~MappedBlock();

  void* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vornix
