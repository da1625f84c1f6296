#pragma once
// Who reads the link: the receive thread, except while a thread that waits
// for its own answers frame after frame (a transfer) has borrowed the turn.
// That thread then reads the link in its waits, storing and logging every
// frame as the receive thread would, so the frame it waits for wakes it
// directly instead of waking the receive thread first. The receive thread
// stands aside, blocked, until the turn comes back. Lending and giving back
// cost one hand-over each, not one per frame.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "transport/receive_wait.h"

namespace vornix {

class LinkTurn {
 public:
  // One pass over the link: takes in whatever is there; when that was
  // nothing, waits up to the time given for more. A lost link is reported by it.
  using Pass = std::function<WaitOutcome(std::chrono::microseconds)>;

  // The receive thread's side. Open before it runs: `wake` ends its link
  // waits, so a borrower can take over at once.
  void Open(Pass pass, WakeSignal& wake);
  // Ends a borrower's passes, raises `wake`, and returns once no borrower is
  // inside the link; borrowing fails from then on until the next Open.
  void Close();
  bool Lent() const;
  // Blocks while the turn is lent; false when the receive loop is to end
  // (closed, or the borrower found the link lost).
  bool StandAsideWhileLent();

  // The borrower's side: false when the turn cannot be lent (not open,
  // already lent, or the receive thread did not stand aside in time). The
  // borrower has the receive thread's short slice until it gives the turn back.
  bool Borrow();
  void GiveBack();
  bool HeldByThisThread() const;
  // One pass over the link by the borrower; kWoken when the turn is no
  // longer its to use (closed, or the link was lost).
  WaitOutcome ReadFor(std::chrono::microseconds timeout);

 private:
  mutable std::mutex guard_;
  std::condition_variable changed_;
  Pass pass_;
  WakeSignal* wake_ = nullptr;
  bool open_ = false;
  bool lent_ = false;
  std::thread::id borrower_;
  bool standingAside_ = false;
  bool inPass_ = false;
  bool linkLost_ = false;
};

// Holds the turn of `turn` while it lives, when it can be had.
class BorrowedTurn {
 public:
  explicit BorrowedTurn(LinkTurn& turn) : turn_(turn), held_(turn.Borrow()) {}
  ~BorrowedTurn() {
    if (held_) turn_.GiveBack();
  }
  BorrowedTurn(const BorrowedTurn&) = delete;
  BorrowedTurn& operator=(const BorrowedTurn&) = delete;
  bool Held() const { return held_; }

 private:
  LinkTurn& turn_;
  const bool held_;
};

}  // namespace vornix
