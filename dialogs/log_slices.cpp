#include "dialogs/log_slices.h"

#include <utility>

namespace vornix {

void LogSlices::Add(std::string text) {
  if (text.empty()) return;
  if (Empty()) {
    text_ = std::move(text);
    taken_ = 0;
    return;
  }
  text_.erase(0, taken_);
  taken_ = 0;
  text_ += text;
}

std::string_view LogSlices::Next() {
  const std::string_view rest = std::string_view(text_).substr(taken_);
  size_t size = rest.size();
  if (size > kSliceBytes) {
    const size_t end = rest.rfind('\n', kSliceBytes - 1);
    size = end != std::string_view::npos ? end + 1 : kSliceBytes;
  }
  taken_ += size;
  return rest.substr(0, size);
}

void LogSlices::Clear() {
  text_.clear();
  taken_ = 0;
}

}  // namespace vornix
