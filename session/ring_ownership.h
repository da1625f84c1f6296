#pragma once
// Who reads the receive ring: the dispatcher, or one sequence that waits for
// its own answers there (a scan, an upgrade, a test, a factory exchange, a
// register read). One owner at a time; a sequence takes the ring explicitly
// and gives it back when it ends, and only then does the dispatcher read it
// again.

namespace vornix {

enum class RingUser { Dispatcher, Scan, IdChange, Upgrade, OneKeyTest, LockTest, FactoryExchange, RegisterRead };

class RingOwnership {
 public:
  // False when another sequence holds the ring; taking it twice is fine.
  bool Take(RingUser user) {
    if (owner_ != RingUser::Dispatcher && owner_ != user) return false;
    owner_ = user;
    return true;
  }
  // Gives the ring back to the dispatcher; nothing when `user` does not hold it.
  void Give(RingUser user) {
    if (owner_ == user) owner_ = RingUser::Dispatcher;
  }
  RingUser Owner() const { return owner_; }
  bool DispatcherOwns() const { return owner_ == RingUser::Dispatcher; }
  // A sequence waits for its answers there, so even the stream's frames stay
  // unread. The upgrade's worker takes only what it waits for: the status
  // stream of the selected servo is still decoded beside it.
  bool SequenceWaitsThere() const { return owner_ != RingUser::Dispatcher && owner_ != RingUser::Upgrade; }

 private:
  RingUser owner_ = RingUser::Dispatcher;
};

}  // namespace vornix
