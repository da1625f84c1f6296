#pragma once
// Log lines waiting for the log timer to move them into the log view, under LogLock.

#include <mutex>
#include <string>
#include <string_view>

namespace vornix {

class LogBuffer {
 public:
  void Append(std::string_view line);
  // Takes the whole text, leaving the buffer empty.
  std::string TakeAll();
  void Clear();
  // Runs `f` while holding LogLock, for emptying the buffer together with the view.
  template <typename F>
  void WithLock(F&& f) {
    std::lock_guard lock(logLock_);
    f(text_);
  }

 private:
  std::mutex logLock_;
  std::string text_;
};

}  // namespace vornix
