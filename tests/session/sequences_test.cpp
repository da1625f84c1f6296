// The session's sequences on a fake clock: each tick is given the time it
// runs at, the servo's answers are put into the ring by hand, and the frames
// the sequence sends are read back from the log in order. Nothing waits.
#include <gtest/gtest.h>

#include <functional>

#include "ops/one_key_verdict.h"
#include "session/factory_sequence.h"
#include "session/id_change_sequence.h"
#include "session/lock_test_sequence.h"
#include "session/one_key_test_sequence.h"
#include "session/register_read_sequence.h"
#include "tests/support/bench_connection.h"
#include "tests/support/frame_records.h"
#include "tests/support/recorded_events.h"
#include "tests/support/sequence_bus.h"

namespace vornix {
namespace {

struct SequenceOnFakeClock : testing::Test {
  SequenceOnFakeClock() { bus.SetAdapter(adapter); }
  QStringList Sent() { return TakeSentLines(bus); }

  std::shared_ptr<TakingAdapter> adapter = std::make_shared<TakingAdapter>();
  FrameBus bus;
  OpClock clock;  // only its type: every time here is given by the test
  ServoSession session{bus, clock};
  OneKeyTestView unshown;
};

TEST_F(SequenceOnFakeClock, LockTestReadsTheLockedServosFirstAnswerTwentyMsAfterItsQuery) {
  LockTestSequence lock(session);
  const int64_t t0 = 5'000 * kMs;
  lock.Start(3, LockTarget::Plus178, t0);
  EXPECT_EQ(Sent(), QStringList{"00 03:a1 00 01 e8 09 "});
  bus.StoreReceived(AngleAnswer(3, 0));  // before the query: stale, emptied away
  lock.Tick(t0 + 1999 * kMs);
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_TRUE(session.Ring().DispatcherOwns()) << "the settling servo's ring is the dispatcher's";
  lock.Tick(t0 + 2000 * kMs);
  EXPECT_EQ(Sent(), QStringList{"00 03:4f 00 00 "});
  EXPECT_EQ(session.Ring().Owner(), RingUser::LockTest);
  EXPECT_EQ(lock.NextTickUs(), t0 + 2020 * kMs);
  bus.StoreReceived(AngleAnswer(4, 2025));  // another servo's angle says nothing
  bus.StoreReceived(AngleAnswer(3, 2030));
  bus.StoreReceived(AngleAnswer(3, 2025));
  lock.Tick(t0 + 2019 * kMs);
  ASSERT_TRUE(lock.Running());
  lock.Tick(t0 + 2020 * kMs);
  EXPECT_FALSE(lock.Running());
  EXPECT_EQ(lock.Reading().angle, 2030);
  EXPECT_EQ(lock.Reading().verdict, kPass);
  EXPECT_TRUE(session.Ring().DispatcherOwns());
  EXPECT_EQ(bus.Receive().UnreadCount(), 0);
}

// A servo that tells its identity but never streams, its whole test on the
// fake clock: the turning half ends by its time-out, the locks follow as the
// servo answers them.
struct OneKeySteps : SequenceOnFakeClock {
  static constexpr int64_t t0 = 1'000 * kMs;
  static constexpr int kTimeoutMs = 300;
  OneKeyTestSequence test{session, unshown};

  // The steps in order, each at its time, with the frames it sends.
  struct Step {
    const char* name;
    int64_t atUs;
    std::function<void()> before;  // answers that arrive before the step
    QStringList sends;
  };
  std::vector<Step> Steps() {
    const int64_t answered = t0 + 2 * kMs;
    const int64_t plus = answered + kTimeoutMs * kMs, minus = plus + 2300 * kMs;
    return {
        {"start", t0, {}, {"00 01:f0 "}},
        {"identity",
         answered,
         [this] { bus.StoreReceived(IdentityAnswer(1)); },
         {"00 01:a6 f4 01 ", "00 01:ee 02 00 "}},
        {"time-out", plus, {}, {"00 01:ee 00 00 ", "00 01:a1 00 01 e8 09 "}},
        {"+178 query", plus + 2000 * kMs, {}, {"00 01:4f 00 00 "}},
        {"+178 answer", plus + 2020 * kMs, [this] { bus.StoreReceived(AngleAnswer(1, 2025)); }, {}},
        {"-178 lock", minus, {}, {"00 01:a1 00 0f e8 09 "}},
        {"-178 query", minus + 2000 * kMs, {}, {"00 01:4f 00 00 "}},
        {"-178 answer", minus + 2020 * kMs, [this] { bus.StoreReceived(AngleAnswer(1, -2025)); }, {}},
    };
  }
  // Runs step `i`: the start, or the ticks until the step's time.
  void Run(const Step& step, size_t i) {
    if (step.before) step.before();
    if (i == 0) {
      ASSERT_TRUE(test.Start(1, "OLD UNIT", kTimeoutMs, step.atUs));
      return;
    }
    EXPECT_EQ(test.NextTickUs() <= step.atUs, true) << step.name;
    test.Tick(step.atUs);
    if (test.Running() && test.NextTickUs() <= step.atUs) test.Tick(step.atUs);  // due at once
  }
};

TEST_F(OneKeySteps, EachStepSendsItsFramesAtItsTime) {
  const std::vector<Step> steps = Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) {
      test.Tick(steps[i].atUs - 1);
      EXPECT_TRUE(Sent().isEmpty()) << "nothing before " << steps[i].name;
    }
    Run(steps[i], i);
    EXPECT_EQ(Sent(), steps[i].sends) << steps[i].name;
  }
  ASSERT_FALSE(test.Running());
  EXPECT_FALSE(test.Cancelled());
  EXPECT_FALSE(session.SequenceRunning());
  const OneKeyTestRecord& r = test.Record();
  EXPECT_EQ(r.servo, 1);
  EXPECT_EQ(r.version, "V1");  // what the unit said, not what the window showed
  EXPECT_EQ(r.versionShown, "OLD UNIT");
  EXPECT_EQ(session.Roster().Servos(), std::vector<int>{1}) << "its answer is handled as any identity reply";
  EXPECT_EQ(session.Roster().Texts().Text(1), "V1");
  EXPECT_FALSE(r.noAnswer);
  EXPECT_EQ(r.direction, kFail);
  EXPECT_EQ(r.sensor, kFail);
  EXPECT_EQ(r.lockPlus, kPass);
  EXPECT_EQ(r.lockMinus, kPass);
  EXPECT_EQ(r.angleMinus, -2025);
  EXPECT_EQ(r.overall, kFail);
  EXPECT_FALSE(session.StreamOn());
}

// Cancel at each step: nothing goes out afterwards but the stops of what the
// test set going (nothing while it asks for the identity; the turning half
// timed out with the servo still turning forward), and the result says cancelled. The same sequence runs each
// time: a start forgets everything of the last test.
TEST_F(OneKeySteps, CancelAtEachStepSendsOnlyStopsAndEndsCancelled) {
  const QStringList speedStop = {"00 01:a6 00 ", "00 01:a6 00 00 "};
  const std::vector<Step> steps = Steps();
  for (size_t cancelAfter = 0; cancelAfter + 1 < steps.size(); ++cancelAfter) {
    SCOPED_TRACE(steps[cancelAfter].name);
    for (size_t i = 0; i <= cancelAfter; ++i) Run(steps[i], i);
    Sent();
    session.CancelSequence();  // as "全部停止" and Ctrl+C do
    EXPECT_EQ(Sent(), cancelAfter == 0   ? QStringList{}
                      : cancelAfter == 1 ? speedStop + QStringList{"00 01:ee 00 00 "}
                                         : speedStop);
    EXPECT_FALSE(test.Running());
    EXPECT_TRUE(test.Cancelled());
    EXPECT_EQ(test.Record().overall, kFail);
    EXPECT_FALSE(session.SequenceRunning());
    EXPECT_TRUE(session.Ring().DispatcherOwns());
    EXPECT_FALSE(session.Turning());
    EXPECT_FALSE(session.StreamOn());
    // Later ticks and answers change nothing.
    for (size_t i = cancelAfter + 1; i < steps.size(); ++i) test.Tick(steps[i].atUs);
    EXPECT_TRUE(Sent().isEmpty());
    session.ForgetActivity();
  }
}

// A frame refused or the link lost at each step: before its next tick (as
// the window's ticker and the command line's loop look) the test ends as a
// failure, not a cancel, and names why. Over a lost link nothing more is
// handed to the adapter; after a refusal only the stops of what it set going.
TEST_F(OneKeySteps, RefusedFrameOrLostLinkAtEachStepEndsItAsAFailure) {
  const std::vector<Step> steps = Steps();
  const auto isStop = [](const CanFrame& f) {
    const bool speedStop = f.data[0] == 0xA6 && f.data[1] == 0 && (f.length == 2 || f.data[2] == 0);
    const bool streamOff = f.data[0] == 0xEE && f.data[1] == 0;
    return speedStop || streamOff;
  };
  for (const bool lost : {true, false}) {
    for (size_t faultAt = 0; faultAt < steps.size(); ++faultAt) {
      if (!lost && steps[faultAt].sends.isEmpty()) continue;  // nothing there to refuse
      SCOPED_TRACE(std::string(lost ? "link lost at " : "refused at ") + steps[faultAt].name);
      adapter->refuse = false;
      bus.Receive().DiscardUnread();
      for (size_t i = 0; i < faultAt; ++i) Run(steps[i], i);
      if (!lost) adapter->refuse = true;
      Run(steps[faultAt], faultAt);
      if (lost) bus.ReportLinkLost("gone");
      const size_t triedBefore = adapter->tried.size();
      if (test.Running()) {
        ASSERT_TRUE(session.EndOnLinkFault());
      }
      EXPECT_FALSE(test.Running());
      EXPECT_FALSE(session.SequenceRunning());
      for (size_t i = faultAt + 1; i < steps.size(); ++i) test.Tick(steps[i].atUs);
      for (size_t i = triedBefore; i < adapter->tried.size(); ++i) {
        EXPECT_FALSE(lost) << "a frame handed over a lost link";
        EXPECT_TRUE(isStop(adapter->tried[i])) << "only stops after a refusal";
      }
      const OneKeyTestRecord& r = test.Record();
      EXPECT_FALSE(test.Cancelled());
      EXPECT_FALSE(r.cancelled);
      EXPECT_EQ(r.overall, kFail);
      if (test.Record().linkFailed) {
        EXPECT_NE(OneKeyVerdictText(r).find(op_texts::kCheckLink), std::string::npos) << OneKeyVerdictText(r);
        EXPECT_FALSE(session.Turning()) << "the speed stop was owed, or the link is gone";
      } else {
        // Only a fault after the last frame: the test had ended by itself.
        EXPECT_GE(faultAt, steps.size() - 1);
      }
      bus.TakeLinkLoss();
      session.ForgetActivity();
      Sent();
    }
  }
}

// A unit that does not tell its identity is asked three times, 500 ms
// apart, and fails 1500 ms after the start: nothing turns, nothing locks.
TEST_F(SequenceOnFakeClock, SilentUnitFailsAtOnceAfterItsIdentityQueries) {
  OneKeyTestSequence test(session, unshown);
  ASSERT_TRUE(test.Start(1, "V1", 300, 0));
  EXPECT_EQ(session.Ring().Owner(), RingUser::OneKeyTest) << "the segments are the test's";
  QStringList sent = Sent();
  int64_t now = 0;
  for (int ticks = 0; test.Running() && ticks < 10000; ++ticks) {
    now = test.NextTickUs();
    test.Tick(now);
    sent += Sent();
  }
  ASSERT_FALSE(test.Running());
  EXPECT_EQ(sent, (QStringList{"00 01:f0 ", "00 01:f0 ", "00 01:f0 "}));
  EXPECT_EQ(now, op_policy::kIdentityGiveUpMs * kMs);
  const OneKeyTestRecord& r = test.Record();
  EXPECT_TRUE(r.noAnswer);
  EXPECT_EQ(r.overall, kFail);
  EXPECT_EQ(r.direction, kNotJudged);
  EXPECT_EQ(r.lockPlus, kNotJudged);
  EXPECT_FALSE(test.Cancelled());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
  EXPECT_FALSE(session.SequenceRunning());
}

TEST_F(SequenceOnFakeClock, OneKeyTestStreamsItsOwnServoWhoeverStreamedBefore) {
  OneKeyTestSequence test(session, unshown);
  session.SendStream(2, true, true);
  Sent();
  ASSERT_TRUE(test.Start(1, "", 300, 0));
  bus.StoreReceived(IdentityAnswer(1));
  test.Tick(test.NextTickUs());
  EXPECT_EQ(Sent(), (QStringList{"00 01:f0 ", "00 01:a6 f4 01 ", "00 02:ee 00 00 ", "00 01:ee 02 00 "}));
  EXPECT_EQ(session.StreamOwner(), 1);
  EXPECT_EQ(session.SequenceServo(), 1);
  OneKeyTestSequence second(session, unshown);
  EXPECT_FALSE(second.Start(2, "", 300, 0)) << "one sequence at a time";
  EXPECT_TRUE(Sent().isEmpty());
  // Its own servo's stream is left on.
  session.CancelSequence();
  session.SendStream(1, true, true);
  Sent();
  ASSERT_TRUE(test.Start(1, "", 300, 0));
  bus.StoreReceived(IdentityAnswer(1));
  test.Tick(test.NextTickUs());
  EXPECT_EQ(Sent(), (QStringList{"00 01:f0 ", "00 01:a6 f4 01 "}));
}

TEST_F(SequenceOnFakeClock, CancelledLockTestSendsNothingMoreAndGivesTheRingBack) {
  LockTestSequence lock(session);
  for (const int64_t cancelAt : {int64_t(0), 2000 * kMs}) {
    lock.Start(1, LockTarget::Minus178, 0);
    lock.Tick(cancelAt);
    Sent();
    lock.Cancel();
    EXPECT_FALSE(lock.Running());
    EXPECT_TRUE(session.Ring().DispatcherOwns());
    lock.Tick(2020 * kMs);
    EXPECT_TRUE(Sent().isEmpty()) << cancelAt;
    EXPECT_EQ(lock.Reading().verdict, 0) << "no verdict for a test that did not end";
  }
}

// A restore whose servo hands out its code and confirms, on the fake clock;
// then a cancel at each step before the end.
struct FactorySteps : SequenceOnFakeClock {
  FactoryCode code{};
  RecordedEvents events;
  FactoryExchangeSequence exchange{session, code, events};
  struct Step {
    const char* name;
    int64_t atUs;
    std::function<void()> before;
    QStringList sends;
  };
  std::vector<Step> Steps() {
    return {
        {"prepare", 0, {}, {"00 05:83 01 "}},
        {"code query", 300 * kMs, {}, {"00 05:ea "}},
        {"restore",
         600 * kMs,
         [this] {
           bus.StoreReceived(Frame(5, {0xEA, 0x00, 0xC3, 0x81, 0x7E, 0x24}));
         },
         {"00 05:ea c3 81 7e 24 "}},
        {"confirmation",
         1100 * kMs,
         [this] {
           bus.StoreReceived(Frame(1, {0xEA, 0x01}));
         },
         {}},
        {"pause before the scan", 3100 * kMs, {}, {}},
    };
  }
  void Run(const Step& step, size_t i) {
    if (step.before) step.before();
    if (i == 0) {
      ASSERT_TRUE(exchange.Start(FactoryOperation::Restore, 5, step.atUs));
      return;
    }
    exchange.Tick(step.atUs - 1);
    EXPECT_TRUE(Sent().isEmpty()) << "nothing before " << step.name;
    exchange.Tick(step.atUs);
  }
};

TEST_F(FactorySteps, EachStepSendsItsFramesAtItsTime) {
  const std::vector<Step> steps = Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    Run(steps[i], i);
    EXPECT_EQ(Sent(), steps[i].sends) << steps[i].name;
    if (i == 0) EXPECT_EQ(session.Ring().Owner(), RingUser::FactoryExchange);
    if (i == 3) EXPECT_TRUE(session.Ring().DispatcherOwns()) << "the pause does not need the ring";
  }
  EXPECT_FALSE(exchange.Running());
  EXPECT_TRUE(exchange.Result().success);
  EXPECT_FALSE(exchange.Result().cancelled);
  EXPECT_EQ(exchange.Result().servoId, 1) << "the servo answers under its factory ID";
  EXPECT_EQ(code, (FactoryCode{0xC3, 0x81, 0x7E, 0x24}));
  EXPECT_EQ(events.statuses, QStringList{"已恢复出厂！"});
  EXPECT_FALSE(session.SequenceRunning());
}

TEST_F(FactorySteps, CancelAtEachStepSendsNothingMoreAndSaysItFailed) {
  const std::vector<Step> steps = Steps();
  for (size_t cancelAfter = 0; cancelAfter + 1 < steps.size(); ++cancelAfter) {
    SCOPED_TRACE(steps[cancelAfter].name);
    events.statuses.clear();
    bus.Receive().DiscardUnread();
    for (size_t i = 0; i <= cancelAfter; ++i) {
      Run(steps[i], i);
      Sent();
    }
    session.CancelSequence();
    for (size_t i = cancelAfter + 1; i < steps.size(); ++i) exchange.Tick(steps[i].atUs);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_FALSE(exchange.Running());
    EXPECT_TRUE(exchange.Result().cancelled);
    EXPECT_TRUE(session.Ring().DispatcherOwns());
    EXPECT_FALSE(session.SequenceRunning());
    const bool confirmed = cancelAfter == 3;  // cancelled in the pause before the scan
    EXPECT_EQ(exchange.Result().success, confirmed);
    EXPECT_EQ(events.statuses, QStringList{confirmed ? "已恢复出厂！" : "恢复出厂失败！"});
  }
}

// The ID change on the fake clock: each frame 100 ms after the last, the
// confirmation carrying the code of the servo's answer; a cancel at each
// step sends nothing more and confirms nothing.
TEST_F(SequenceOnFakeClock, IdChangeStepsAndACancelAtEachOfThem) {
  RecordedEvents events;
  IdChangeSequence change(session, events);
  const auto run = [&](int cancelAfter) {
    events.statuses.clear();
    EXPECT_TRUE(change.Start(2, 9, 0));
    EXPECT_EQ(Sent(), QStringList{"00 02:e9 09 "}) << "request";
    if (cancelAfter == 0) return session.CancelSequence();
    bus.StoreReceived(Frame(2, {0xE9, 0x09, 0xA1, 0xB2, 0xC3, 0xD4}));
    change.Tick(99 * kMs);
    EXPECT_TRUE(Sent().isEmpty());
    change.Tick(100 * kMs);
    EXPECT_EQ(Sent(), QStringList{"00 02:e9 09 a1 b2 c3 d4 "}) << "confirmation";
    if (cancelAfter == 1) return session.CancelSequence();
    bus.StoreReceived(Frame(9, {0xE9, 0x01}));
    change.Tick(200 * kMs);
    EXPECT_EQ(Sent(), QStringList{"00 09:f0 "}) << "identity query under the new ID";
    if (cancelAfter == 2) return session.CancelSequence();
    bus.StoreReceived(Frame(9, {0xF0, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x03}));
    change.Tick(300 * kMs);
  };
  run(3);
  EXPECT_FALSE(change.Running());
  EXPECT_TRUE(change.Result().confirmed);
  EXPECT_EQ(change.Result().servoId, 9);
  EXPECT_EQ(change.Result().versionText, "01.00.02.03");
  EXPECT_EQ(events.statuses, QStringList{"ID已修改！"});
  for (int cancelAfter = 0; cancelAfter < 3; ++cancelAfter) {
    run(cancelAfter);
    for (int64_t t : {100 * kMs, 200 * kMs, 300 * kMs}) change.Tick(t);
    EXPECT_TRUE(Sent().isEmpty()) << cancelAfter;
    EXPECT_TRUE(change.Cancelled());
    EXPECT_FALSE(change.Result().confirmed) << cancelAfter;
    EXPECT_TRUE(events.statuses.isEmpty()) << cancelAfter;
    EXPECT_TRUE(session.Ring().DispatcherOwns());
    EXPECT_FALSE(session.SequenceRunning());
  }
  EXPECT_FALSE(change.Start(0, 9, 0)) << "servo 0 is every servo";
  EXPECT_TRUE(change.Result().refused);
  EXPECT_TRUE(Sent().isEmpty());
}

// A register read on the fake clock: the read at once, then a pass over the
// ring each millisecond until an answer under the request's whole identifier
// came or 100 ms went by. Frames of other identifiers are taken and dropped.
struct RegisterReadSteps : SequenceOnFakeClock {
  RecordedEvents events;
  RegisterReadSequence read{session, events};
  static constexpr int64_t t0 = 7'000 * kMs;
  // Ticks every millisecond from `fromUs` while the read runs; the last tick's time.
  int64_t TickUntilEnd(int64_t fromUs) {
    int64_t now = fromUs;
    for (; read.Running() && now < t0 + 1000 * kMs; now += kMs) read.Tick(now);
    return now - kMs;
  }
};

TEST_F(RegisterReadSteps, AnswerUnderTheWholeIdentifierEndsTheRead) {
  bus.StoreReceived(Frame(0x00010105, {0x99}, kExtendedFormat));  // before the read: stale, emptied away
  ASSERT_TRUE(read.Start({5, 1, 0}, t0));
  const QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(read.Result().identifier, 0x00010105);
  EXPECT_EQ(session.Ring().Owner(), RingUser::RegisterRead);
  EXPECT_EQ(bus.Receive().UnreadCount(), 0);
  read.Tick(t0 + kMs - 1);
  EXPECT_TRUE(read.Running());
  // The write bit set, the same low bytes as a standard frame, then the answer twice.
  bus.StoreReceived(Frame(0x00010185, {0xAA}, kExtendedFormat));
  bus.StoreReceived(Frame(0x0105, {0xBB}));
  bus.StoreReceived(Frame(0x00010105, {0x12, 0x34}, kExtendedFormat));
  bus.StoreReceived(Frame(0x00010105, {0x56}, kExtendedFormat));
  EXPECT_EQ(read.NextTickUs(), t0 + kMs);
  read.Tick(t0 + kMs);
  EXPECT_FALSE(read.Running());
  EXPECT_TRUE(read.Result().answered);
  EXPECT_EQ(RegisterValueText(read.Result().bytes), "12 34 56 ");
  EXPECT_EQ(bus.Receive().UnreadCount(), 0) << "every frame of the pass is taken";
  EXPECT_TRUE(session.Ring().DispatcherOwns());
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_TRUE(events.statuses.isEmpty());
}

TEST_F(RegisterReadSteps, SilentServoEndsTheReadAfterItsHundredMilliseconds) {
  ASSERT_TRUE(read.Start({5, 9, 0}, t0));
  Sent();
  bus.StoreReceived(Frame(0x00090185, {0xAA}, kExtendedFormat));
  const int64_t last = TickUntilEnd(t0 + kMs);
  EXPECT_FALSE(read.Running());
  EXPECT_EQ(last, t0 + 101 * kMs) << "the last pass is the first after the 100 ms";
  EXPECT_FALSE(read.Result().answered);
  EXPECT_TRUE(read.Result().bytes.empty());
  EXPECT_TRUE(Sent().isEmpty()) << "a read is asked once";
  EXPECT_TRUE(session.Ring().DispatcherOwns());
}

TEST_F(RegisterReadSteps, CancelAtEachPassEndsItCancelledWithNothingMoreSent) {
  for (const int64_t cancelAt : {int64_t(0), 1 * kMs, 50 * kMs, 100 * kMs}) {
    SCOPED_TRACE(cancelAt);
    ASSERT_TRUE(read.Start({5, 1, 0}, t0));
    Sent();
    for (int64_t t = t0 + kMs; t <= t0 + cancelAt; t += kMs) read.Tick(t);
    ASSERT_TRUE(read.Running());
    session.CancelSequence();
    EXPECT_FALSE(read.Running());
    EXPECT_TRUE(read.Cancelled());
    bus.StoreReceived(Frame(0x00010105, {0x12}, kExtendedFormat));
    read.Tick(t0 + cancelAt + kMs);
    EXPECT_FALSE(read.Result().answered) << "nothing is read after the cancel";
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(session.Ring().DispatcherOwns());
    EXPECT_FALSE(session.SequenceRunning());
    bus.Receive().DiscardUnread();
  }
}

TEST_F(RegisterReadSteps, RefusedReadSendsNothingAndLeavesTheSessionFree) {
  EXPECT_FALSE(read.Start({200, 1, 0}, t0)) << "beyond the frame's 7-bit servo field";
  EXPECT_EQ(read.Result().identifier, -1);
  EXPECT_FALSE(read.Start({5, 300, 0}, t0)) << "register beyond 255";
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
  EXPECT_FALSE(session.SequenceRunning());
  ASSERT_TRUE(session.BeginSequence(5));
  EXPECT_FALSE(read.Start({5, 1, 0}, t0)) << "one sequence at a time";
  EXPECT_TRUE(Sent().isEmpty());
  session.EndSequence();
}

// The command line's form: the same read to its end, or cancelled by Ctrl+C
// before its first pass, with nothing sent after the read.
TEST_F(RegisterReadSteps, BlockingFormEndsAtItsWaitOrAtTheCancel) {
  bool cancelled = true;
  const RegisterReadResult silent = ReadRegister(session, {5, 1, 0}, events, nullptr, &cancelled);
  EXPECT_FALSE(cancelled);
  EXPECT_FALSE(silent.answered);
  EXPECT_EQ(Sent().size(), 1);
  CancelToken ctrlC;
  ctrlC.Cancel();
  const RegisterReadResult result = ReadRegister(session, {5, 1, 0}, events, &ctrlC, &cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(result.identifier, 0x00010105) << "the read went out before the cancel was seen";
  EXPECT_EQ(Sent().size(), 1);
  EXPECT_FALSE(session.SequenceRunning());
  EXPECT_TRUE(session.Ring().DispatcherOwns());
}

}  // namespace
}  // namespace vornix
