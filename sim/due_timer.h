#pragma once
// A timer descriptor that becomes readable when the bench's next frame for
// the tool falls due. Setting it again moves that moment without waking the
// thread that waits on it, and makes it unreadable until then, so it is never
// read.

#include <cstdint>

namespace vornix::sim {

class DueTimer {
 public:
  DueTimer();
  ~DueTimer();
  DueTimer(const DueTimer&) = delete;
  DueTimer& operator=(const DueTimer&) = delete;

  // Readable `inUs` microseconds from now (at once when 0 or less).
  void SetIn(int64_t inUs);
  // Never readable until set again.
  void Disarm();
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

}  // namespace vornix::sim
