// The scan as a sequence: its settling on the times the test gives, its
// queries on the scan's worker (their 1 ms waits are real), the replies
// listed in the session's roster by the ticks, and a cancel at each step.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "session/scan_sequence.h"
#include "tests/support/bench_connection.h"
#include "tests/support/frame_records.h"
#include "tests/support/sequence_bus.h"
#include "tests/support/recorded_events.h"

namespace vornix {
namespace {

struct Scan : testing::Test {
  Scan() { bus.SetAdapter(std::make_shared<TakingAdapter>()); }
  QStringList Sent() { return TakeSentLines(bus); }
  // Ticks every 5 ms of the given time until `done` (real time bounds it:
  // the worker's waits are real).
  void TickUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      scan.Tick(nowUs += 5 * kMs);
    }
  }

  FrameBus bus;
  OpClock clock;
  ServoSession session{bus, clock};
  RecordedEvents events;
  ScanSequence scan{session, events};
  int64_t nowUs = 10'000 * kMs;
};

TEST_F(Scan, SettlesThenQueriesEveryIdAndListsWhoAnswered) {
  session.Roster().AddServo(9);  // the last scan's: a new scan starts from an empty list
  ASSERT_TRUE(scan.Start(nowUs));
  EXPECT_EQ(session.Ring().Owner(), RingUser::Scan);
  EXPECT_TRUE(session.Roster().Servos().empty());
  bus.StoreReceived(IdentityAnswer(2));  // while the bus settles: discarded
  scan.Tick(nowUs + 399 * kMs);
  EXPECT_TRUE(Sent().isEmpty());
  scan.Tick(nowUs += 400 * kMs);
  bus.StoreReceived(IdentityAnswer(3));  // taken after the next query's wait
  TickUntil([&] { return !scan.Running(); });
  ASSERT_FALSE(scan.Running());
  const QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 256);
  for (int id = 1; id <= 255; ++id) EXPECT_EQ(sent[id - 1], QString::asprintf("00 %02x:f0 ", id));
  EXPECT_EQ(sent.last(), "00 00:c1 01 ");
  EXPECT_EQ(scan.Result().servos, std::vector<int>{3});
  EXPECT_FALSE(scan.Result().cancelled);
  EXPECT_EQ(session.Roster().Servos(), std::vector<int>{3});
  EXPECT_EQ(session.Roster().Texts().Text(3), "V1");
  EXPECT_TRUE(events.messages.isEmpty());
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
}

TEST_F(Scan, OneSequenceAtATime) {
  ASSERT_TRUE(session.BeginSequence(4));
  EXPECT_FALSE(scan.Start(nowUs));
  EXPECT_FALSE(scan.Running());
  session.EndSequence();
}

// Cancelled while the bus settles, nothing at all goes out; cancelled while
// it queries, no query follows and the scan-end frame closes those that went
// out. The servos answered so far stay listed.
TEST_F(Scan, CancelAtEachStepSendsNoQueryAfterIt) {
  for (const bool querying : {false, true}) {
    SCOPED_TRACE(querying ? "querying" : "settling");
    ASSERT_TRUE(scan.Start(nowUs));
    QStringList sent;
    if (querying) {
      scan.Tick(nowUs += 400 * kMs);
      bus.StoreReceived(IdentityAnswer(1));
      TickUntil([&] {
        sent += Sent();
        return sent.size() >= 3;
      });
    }
    session.CancelSequence();  // as "全部停止" and Ctrl+C do
    sent += Sent();
    EXPECT_FALSE(scan.Running());
    EXPECT_TRUE(scan.Result().cancelled);
    EXPECT_FALSE(session.SequenceRunning());
    EXPECT_TRUE(session.Ring().DispatcherOwns());
    scan.Tick(nowUs += 1000 * kMs);
    EXPECT_TRUE(Sent().isEmpty()) << "nothing after the cancel";
    if (!querying) {
      EXPECT_TRUE(sent.isEmpty());
      continue;
    }
    ASSERT_GE(sent.size(), 4);
    EXPECT_LT(sent.size(), 256);
    EXPECT_EQ(sent.last(), "00 00:c1 01 ");
    for (qsizetype i = 0; i + 1 < sent.size(); ++i) EXPECT_EQ(sent[i], QString::asprintf("00 %02x:f0 ", int(i + 1)));
    EXPECT_EQ(scan.Result().servos, std::vector<int>{1});
  }
}

}  // namespace
}  // namespace vornix
