#pragma once
// Log text on its way into the log view, handed out in slices of whole lines,
// so that a flush of many thousand lines is spread over several turns of the
// event loop instead of holding the window for one long append.

#include <cstddef>
#include <string>
#include <string_view>

namespace vornix {

class LogSlices {
 public:
  // About 2,500 log lines of a classic frame: a millisecond or two of appending.
  static constexpr size_t kSliceBytes = 128 * 1024;

  void Add(std::string text);
  bool Empty() const { return taken_ == text_.size(); }
  // The next slice: up to kSliceBytes, cut after a line end when one lies in
  // reach; valid until the next call.
  std::string_view Next();
  void Clear();

 private:
  std::string text_;
  size_t taken_ = 0;
};

}  // namespace vornix
