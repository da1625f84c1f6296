#include "transport/log_buffer.h"

namespace vornix {

void LogBuffer::Append(std::string_view line) {
  std::lock_guard lock(logLock_);
  text_.append(line);
}

std::string LogBuffer::TakeAll() {
  std::string taken;
  taken.reserve(4096);
  std::lock_guard lock(logLock_);
  taken.swap(text_);
  return taken;
}

void LogBuffer::Clear() {
  std::lock_guard lock(logLock_);
  text_.clear();
}

}  // namespace vornix
