// The link's turn: a thread that waits for its own answers may read the link
// itself while the receive thread stands aside; a release or a lost link ends
// that at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "servo/commands.h"
#include "servo/replies.h"
#include "sim/bench_channel.h"
#include "transport/connection.h"
#include "transport/thread_priority.h"

namespace vornix {
namespace {

using namespace std::chrono;

// The bench behind PCAN; notes which threads took frames from it, and can lose the link.
class WatchedBench : public CanChannelProvider {
 public:
  WatchedBench() : channel_(std::make_shared<sim::BenchChannel>(sim::DefaultBenchConfig())) {}

  std::unique_ptr<CanChannel> Create(const std::string&, const std::string&) override {
    return std::make_unique<Handle>(*this);
  }
  // Every thread that called Receive since the last look.
  std::set<std::thread::id> TakeReaders() {
    // The set is emptied in the same locked step that returns it, so a read is reported by exactly
    // one look.
    std::lock_guard lock(guard_);
    return std::exchange(readers_, {});
  }
  // Atomic because a test thread sets it while whichever thread is waiting on the link reads it.
  std::atomic<bool> lost{false};

 private:
  // Forwards to the one shared channel, so the bench's state outlives any single handle.
  struct Handle : CanChannel {
    explicit Handle(WatchedBench& b) : bench(b) {}
    bool Open(const CanChannelConfig& config) override { return bench.channel_->Open(config); }
    void Close() override { bench.channel_->Close(); }
    bool Send(const CanFrame& frame, bool fd) override { return bench.channel_->Send(frame, fd); }
    bool Receive(CanFrame& frame, bool& fd) override {
      {
        // The lock covers only the note of the thread, not the read itself, so TakeReaders is not
        // held up by a read in progress.
        std::lock_guard lock(bench.guard_);
        bench.readers_.insert(std::this_thread::get_id());
      }
      return bench.channel_->Receive(frame, fd);
    }
    WaitOutcome WaitForReceive(const WakeSignal& wake, microseconds timeout, std::string& cause) override {
      if (bench.lost.load()) {
        // The loss test expects this very text back from TakeLinkLoss.
        cause = "gone";
        return WaitOutcome::kLinkLost;
      }
      return bench.channel_->WaitForReceive(wake, timeout, cause);
    }
    // A reference, so the bench must outlive the handles it creates.
    WatchedBench& bench;
  };

  std::shared_ptr<sim::BenchChannel> channel_;
  std::mutex guard_;
  std::set<std::thread::id> readers_;
};

class LinkTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AdapterRoutes routes;
    routes["PCAN"].channel = "bench";
    connection = std::make_unique<Connection>(bus, OpenAdapterLibraries(routes, bench));
    ConnectRequest request;
    request.baud = 1000000;
    ASSERT_EQ(connection->Connect("PCAN", request).code, kConnectOk);
  }
  void TearDown() override { connection->Release("PCAN"); }

  // Asks servo 1 who it is and waits for the answer as a transfer waits, in short slices.
  bool AskAndWait() {
    // Earlier answers are dropped before the query goes out, so an old reply cannot end the wait.
    bus.Receive().DiscardUnread();
    bus.SendFrame(DeviceInfoQuery(1));
    // The limit is generous because it only bounds a failing run; a good one returns with the
    // first matching frame.
    const auto end = steady_clock::now() + seconds(30);
    while (steady_clock::now() < end)
      if (bus.WaitForFrame(milliseconds(1), IsDeviceInfoReply)) return true;
    return false;
  }

  // Declared first and so destroyed last: the connection goes before the bus and bench it was
  // given.
  WatchedBench bench;
  FrameBus bus;
  std::unique_ptr<Connection> connection;
};

// Compares who read the link in three phases: before the turn is lent, while it is lent and after
// it is given back.
TEST_F(LinkTurnTest, TheThreadThatHoldsTheTurnReadsTheLinkAndTheReceiveThreadReadsItAgainAfter) {
  ASSERT_TRUE(AskAndWait()) << "the receive thread stores the answer";
  EXPECT_EQ(bench.TakeReaders().count(std::this_thread::get_id()), 0u) << "without the turn the waiter only waits";

  std::set<std::thread::id> whileLent;
  // launch::async forces a separate thread, whose id differs from this one's. get() waits for it
  // to end, so whileLent is complete and the turn has been given back before the checks below.
  const std::thread::id borrower = std::async(std::launch::async, [&] {
                                     const BorrowedTurn turn(bus.Turn());
                                     EXPECT_TRUE(turn.Held());
                                     EXPECT_FALSE(BorrowedTurn(bus.Turn()).Held()) << "one borrower at a time";
                                     // Forgets reads made before the turn was taken, so the next
                                     // look covers only the time of the loan.
                                     bench.TakeReaders();
                                     EXPECT_TRUE(AskAndWait()) << "the borrower's own read brings the answer";
                                     whileLent = bench.TakeReaders();
                                     return std::this_thread::get_id();
                                   }).get();
  EXPECT_EQ(whileLent, std::set<std::thread::id>{borrower}) << "the receive thread stood aside";
  const std::string log = bus.Log().TakeAll();
  EXPECT_NE(log.find("<R>"), std::string::npos) << "frames the borrower read are logged as ever:\n" << log;

  ASSERT_TRUE(AskAndWait()) << "given back, the receive thread reads again";
  // Neither the borrower nor this waiting thread may appear, although an answer arrived; that
  // leaves the receive thread as its reader.
  const std::set<std::thread::id> after = bench.TakeReaders();
  EXPECT_EQ(after.count(borrower), 0u);
  EXPECT_EQ(after.count(std::this_thread::get_id()), 0u);
}

TEST_F(LinkTurnTest, TheBorrowerWakesWithTheReceiveThreadsShortSliceUntilItGivesTheTurnBack) {
  const uint64_t defaultSlice = ThisThreadSliceNs();
  if (defaultSlice == 0) GTEST_SKIP() << "this kernel does not report a thread's time slice (before Linux 6.12)";
  // If the two slices were equal, the checks below would pass without showing any change.
  ASSERT_NE(defaultSlice, kShortSliceNs);
  {
    const BorrowedTurn turn(bus.Turn());
    ASSERT_TRUE(turn.Held());
    EXPECT_EQ(ThisThreadSliceNs(), kShortSliceNs);
    // The failed borrow is a temporary destroyed at the end of this statement, so the next check
    // also covers its destructor.
    EXPECT_FALSE(BorrowedTurn(bus.Turn()).Held());
    EXPECT_EQ(ThisThreadSliceNs(), kShortSliceNs) << "a borrow that failed leaves the holder's slice alone";
  }
  EXPECT_EQ(ThisThreadSliceNs(), defaultSlice);
}

TEST_F(LinkTurnTest, AReleaseEndsTheBorrowersReadsAtOnce) {
  std::promise<void> borrowed;
  std::atomic<bool> released{false};
  auto borrower = std::async(std::launch::async, [&] {
    const BorrowedTurn turn(bus.Turn());
    // Signals only after the turn was asked for, so the release below starts with the borrower
    // already in place.
    borrowed.set_value();
    int waitsAfterRelease = 0;
    // Counts only waits that ended without an answer after the release was announced, so the
    // borrower makes 100 of them on a released link before it ends.
    while (waitsAfterRelease < 100)
      if (!bus.WaitForFrame(milliseconds(1), IsDeviceInfoReply) && released.load()) ++waitsAfterRelease;
    return turn.Held();
  });
  borrowed.get_future().wait();
  auto release = std::async(std::launch::async, [&] { return connection->Release("PCAN"); });
  // The borrower cannot finish until released is set below, so a release that waited for it would
  // never be ready.
  ASSERT_EQ(release.wait_for(seconds(30)), std::future_status::ready) << "the release waited for the borrower";
  EXPECT_TRUE(release.get());
  // The order matters: reads up to the end of the release are forgotten first, then the flag
  // starts the counted waits. Whatever is noted afterwards was read from a released link.
  bench.TakeReaders();
  released = true;
  ASSERT_EQ(borrower.wait_for(seconds(60)), std::future_status::ready);
  EXPECT_TRUE(borrower.get()) << "the turn was held throughout";
  EXPECT_TRUE(bench.TakeReaders().empty()) << "nobody read the released link";
  EXPECT_FALSE(BorrowedTurn(bus.Turn()).Held()) << "a released link's turn cannot be had";
}

TEST_F(LinkTurnTest, ALinkTheBorrowerFindsLostIsReportedAndEndsItsReads) {
  auto borrower = std::async(std::launch::async, [&] {
    const BorrowedTurn turn(bus.Turn());
    EXPECT_TRUE(turn.Held());
    // Set only once the turn is held, so that it is the borrower's own wait that meets the loss.
    bench.lost = true;
    const auto end = steady_clock::now() + seconds(30);
    while (!bus.LinkLossPending() && steady_clock::now() < end) bus.WaitForFrame(milliseconds(1), IsDeviceInfoReply);
    // Clears the reads made before the loss was noticed; the 20 waits that follow must add none.
    bench.TakeReaders();
    for (int i = 0; i < 20; ++i) bus.WaitForFrame(milliseconds(1), IsDeviceInfoReply);
    return bench.TakeReaders().empty();
  });
  ASSERT_EQ(borrower.wait_for(seconds(60)), std::future_status::ready);
  EXPECT_TRUE(borrower.get()) << "after the loss the borrower waited on the ring, not on the link";
  EXPECT_EQ(bus.TakeLinkLoss(), "gone");
  EXPECT_FALSE(BorrowedTurn(bus.Turn()).Held()) << "a lost link's turn cannot be had";
}

}  // namespace
}  // namespace vornix
