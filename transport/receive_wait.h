#pragma once
// How the receive thread waits when a receive found nothing: on the link's
// descriptor, on the bench's next due frame, or a short sleep, and always on
// the wake-up signal the release raises so the wait ends at once.

#include <chrono>
#include <string>

namespace vornix {

enum class WaitOutcome {
  kReady,     // something may be there to receive
  kTimedOut,  // the time given passed; receive again anyway
  kWoken,     // the wake-up signal was raised
  kLinkLost,  // the link hung up or failed; the cause says how
};

// An eventfd that any thread raises to end a wait; it stays raised until cleared.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Raise();
  void Clear();
  int Descriptor() const { return fd_; }
  // Sleeps for `timeout`, less when raised.
  WaitOutcome Sleep(std::chrono::microseconds timeout) const;

 private:
  int fd_;
};

// Waits until `fd` is readable, `wake` is raised, `extra` (another eventfd,
// or -1) is signalled or `timeout` passes. A hang-up or error on `fd` gives
// kLinkLost with `cause` set in words with the poll flag after it; bytes still waiting are
// reported first, so nothing received is left unread.
WaitOutcome WaitReadable(int fd, const WakeSignal& wake, std::chrono::microseconds timeout, std::string& cause,
                         int extra = -1);

// The cause text of a failed read: what it means in words, the error's name after it.
std::string ReadErrorCause(int error);
// True for the errors of a link that went away (EIO, ENODEV, ENXIO, ENETDOWN, ...).
bool IsLinkLostError(int error);

}  // namespace vornix
