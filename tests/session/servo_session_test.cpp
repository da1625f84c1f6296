// The session's own state: who holds the receive ring, who streams, what the
// servos were set doing, and the one sequence that runs with its cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "session/servo_session.h"
#include "tests/support/bench_connection.h"
#include "tests/support/fake_servo_listing.h"

namespace vornix {
namespace {

TEST(RingOwnership, OneSequenceAtATimeAndBackToTheDispatcherOnlyFromItsOwner) {
  RingOwnership ring;
  EXPECT_TRUE(ring.DispatcherOwns());
  EXPECT_FALSE(ring.SequenceWaitsThere());
  ASSERT_TRUE(ring.Take(RingUser::LockTest));
  EXPECT_TRUE(ring.Take(RingUser::LockTest)) << "taking it again is no conflict";
  EXPECT_FALSE(ring.Take(RingUser::Upgrade));
  EXPECT_TRUE(ring.SequenceWaitsThere());
  ring.Give(RingUser::Upgrade);
  EXPECT_EQ(ring.Owner(), RingUser::LockTest) << "only the owner gives it back";
  ring.Give(RingUser::LockTest);
  EXPECT_TRUE(ring.DispatcherOwns());
  ASSERT_TRUE(ring.Take(RingUser::Upgrade));
  EXPECT_FALSE(ring.DispatcherOwns());
  EXPECT_FALSE(ring.SequenceWaitsThere()) << "the stream is still decoded beside an upgrade";
}

struct SessionOnBench : ::testing::Test {
  BenchConnection link;
  FakeServoListing view;
  ServoSession session{link.bus, link.clock, view};
};

TEST_F(SessionOnBench, StreamOwnerAndMotionAreWhatWasSent) {
  session.SendStream(2, true, true);
  EXPECT_EQ(session.StreamOwner(), 2);
  EXPECT_TRUE(session.StreamDecoded());
  session.SendMotion(2, MotionDirection::Forward);
  EXPECT_TRUE(session.Turning());
  EXPECT_EQ(link.SentLines(), (QStringList{"00 02:ee 02 00 ", "00 02:a6 f4 01 "}));
  // Before the adapter goes: what was set going is stopped, at the servo it went to.
  session.SafetyStop();
  EXPECT_EQ(link.SentLines(), (QStringList{"00 02:a6 00 ", "00 02:a6 00 00 ", "00 02:ee 00 00 "}));
  session.SendStream(0, true, false);
  EXPECT_EQ(session.StreamOwner(), 0);
  EXPECT_FALSE(session.StreamDecoded()) << "every servo streams, none is decoded";
  session.SendStream(0, false, false);
  EXPECT_FALSE(session.StreamOn());
}

TEST_F(SessionOnBench, OneSequenceAtATimeEachWithItsOwnCancel) {
  ASSERT_TRUE(session.BeginSequence(3));
  EXPECT_EQ(session.SequenceServo(), 3);
  EXPECT_FALSE(session.BeginSequence(1));
  EXPECT_FALSE(session.Operation().Cancelled());
  session.CancelSequence();
  EXPECT_TRUE(session.Operation().Cancelled());
  session.EndSequence();
  EXPECT_EQ(session.Operation().cancel, nullptr) << "between sequences a frame the user sends runs to its end";
  ASSERT_TRUE(session.BeginSequence(1));
  EXPECT_FALSE(session.SequenceCancelled()) << "a new sequence starts with a fresh cancel";
}

TEST_F(SessionOnBench, StopAllCancelsTheRunningSequenceFirstThenStopsEveryListedServo) {
  session.Roster().AddServo(1);
  session.Roster().AddServo(3);
  session.SendMotion(1, MotionDirection::Reverse);
  session.SendStream(1, true, true);
  link.SentLines();
  ASSERT_TRUE(session.BeginSequence(1));
  QStringList sentAtCancel{"none"};
  session.OnCancel([&] { sentAtCancel = link.SentLines(); });
  session.StopAll();
  EXPECT_TRUE(sentAtCancel.isEmpty()) << "the sequence is told before any stop goes out";
  EXPECT_TRUE(session.SequenceCancelled());
  EXPECT_EQ(link.SentLines(), (QStringList{"00 01:a6 00 ", "00 01:a6 00 00 ", "00 01:ee 00 00 ", "00 03:a6 00 ",
                                           "00 03:a6 00 00 ", "00 03:ee 00 00 ", "00 00:ee 00 00 "}));
  EXPECT_FALSE(session.Turning());
  EXPECT_FALSE(session.StreamOn());
  EXPECT_EQ(view.ids, (std::vector<int>{1, 3})) << "the view shows what the roster lists";
}

TEST_F(SessionOnBench, StopAllCancelsEverySenderRunStillGoing) {
  std::shared_ptr<CancelToken> script = session.BeginSenderRun();
  std::shared_ptr<CancelToken> sine = session.BeginSenderRun();
  session.BeginSenderRun();  // a run already over: nobody holds its cancel any more
  EXPECT_FALSE(script->Cancelled());
  EXPECT_FALSE(session.SequenceRunning()) << "a sender run is not the ring's sequence";
  EXPECT_TRUE(session.BeginSequence(1)) << "and leaves room for one";
  session.EndSequence();
  session.StopAll();
  EXPECT_TRUE(script->Cancelled());
  EXPECT_TRUE(sine->Cancelled());
  EXPECT_FALSE(session.BeginSenderRun()->Cancelled()) << "each run gets a fresh cancel";
}

// A cancel wakes a wait at once: a long sleep on the cancel ends when it is
// set from another thread.
TEST(CancelToken, ACancelWakesAWaitAtOnce) {
  CancelToken token;
  EXPECT_TRUE(token.SleepUntil(std::chrono::steady_clock::now())) << "nothing cancelled: the wait runs out";
  std::thread canceller([&] { token.Cancel(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(token.SleepUntil(start + std::chrono::hours(24)));
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(token.SleepUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)))
      << "cancelled stays cancelled";
}

}  // namespace
}  // namespace vornix
