// A link fault ends every sequence of the session the same way: a frame the
// adapter refused, or the link lost, at any step of the ID change, the
// factory restore and save, the lock test and the register read. Before its
// next tick (as the window's ticker and the command line's loop look) the
// sequence ends as a failure, never as a cancel and never with a success,
// and nothing more is handed to the adapter: none of these sets the servo
// turning or streaming, so no stop is owed.
#include <gtest/gtest.h>

#include <functional>

#include "ops/op_texts.h"
#include "session/factory_sequence.h"
#include "session/id_change_sequence.h"
#include "session/lock_test_sequence.h"
#include "session/register_read_sequence.h"
#include "tests/support/frame_records.h"
#include "tests/support/recorded_events.h"
#include "tests/support/sequence_bus.h"

namespace vornix {
namespace {

constexpr int64_t kMs = 1000;

struct Step {
  const char* name;
  int64_t atUs;                  // the start is step 0, at 0
  std::function<void()> before;  // the servo's answers that arrive before it
  bool sends;
};

// One sequence: its steps, how it starts and how its result must read.
struct Row {
  const char* name;
  Sequence& sequence;
  std::function<bool()> start;
  std::vector<Step> steps;
  // The result after a fault at `faultAt`; `startRefused` when the start's own frame was refused.
  std::function<void(size_t faultAt, bool startRefused)> expectFailed;
  std::function<void()> ended = {};  // what the front end does at the end
};

struct LinkFaults : testing::Test {
  LinkFaults() { bus.SetAdapter(adapter); }

  void StoreAnswer(const CanFrame& frame) { bus.StoreReceived(frame); }

  std::shared_ptr<TakingAdapter> adapter = std::make_shared<TakingAdapter>();
  FrameBus bus;
  OpClock clock;  // only its type: every time here is given by the test
  ServoSession session{bus, clock};
  RecordedEvents events;
  FactoryCode code{};
  IdChangeSequence idChange{session, events};
  FactoryExchangeSequence factory{session, code, events};
  LockTestSequence lock{session};
  RegisterReadSequence read{session, events};
};

TEST_F(LinkFaults, RefusedFrameOrLostLinkAtEachStepOfEachSequenceEndsItAsAFailure) {
  const auto codeReply = [this] { StoreAnswer(Frame(5, {0xEA, 0x00, 0xC3, 0x81, 0x7E, 0x24})); };
  const auto doneReply = [this] { StoreAnswer(Frame(5, {0xEA, 0x01})); };
  const std::vector<Step> factorySteps = {{"prepare", 0, {}, true},
                                          {"code query", 300 * kMs, {}, true},
                                          {"restore or save", 600 * kMs, codeReply, true},
                                          {"confirmation", 1100 * kMs, doneReply, false}};
  // After the servo's confirmation only the pause before the scan is left:
  // the outcome stands, and the scan does not follow.
  const auto factoryFailed = [this](FactoryOperation operation) {
    return [this, operation](size_t faultAt, bool) {
      const FactoryResult& r = factory.Result();
      const bool save = operation == FactoryOperation::Save;
      EXPECT_FALSE(r.cancelled);
      EXPECT_TRUE(r.linkFailed);
      if (faultAt == 3) {
        EXPECT_TRUE(r.success) << "confirmed before the fault";
        EXPECT_EQ(events.statuses, QStringList{save ? "已保存出厂！" : "已恢复出厂！"});
        return;
      }
      EXPECT_FALSE(r.success);
      EXPECT_EQ(events.statuses.last(), save ? "保存出厂失败！" : "恢复出厂失败！");
      EXPECT_FALSE(events.statuses.contains(save ? "已保存出厂！" : "已恢复出厂！"));
    };
  };
  Row rows[] = {
      {"ID change",
       idChange,
       [this] { return idChange.Start(2, 9, 0); },
       {{"request", 0, {}, true},
        {"confirmation", 100 * kMs,
         [this] {
           StoreAnswer(Frame(2, {0xE9, 0x09, 0xA1, 0xB2, 0xC3, 0xD4}));
         },
         true},
        {"identity query", 200 * kMs,
         [this] {
           StoreAnswer(Frame(9, {0xE9, 0x01}));
         },
         true}},
       [this](size_t, bool) {
         EXPECT_FALSE(idChange.Cancelled());
         EXPECT_TRUE(idChange.Result().linkFailed);
         EXPECT_FALSE(idChange.Result().confirmed);
         EXPECT_FALSE(events.statuses.contains(op_texts::kIdChanged));
       }},
      {"factory restore", factory, [this] { return factory.Start(FactoryOperation::Restore, 5, 0); }, factorySteps,
       factoryFailed(FactoryOperation::Restore)},
      {"factory save", factory, [this] { return factory.Start(FactoryOperation::Save, 5, 0); }, factorySteps,
       factoryFailed(FactoryOperation::Save)},
      {"lock test",
       lock,
       // As the window starts it: the test's cancel is the session's.
       [this] {
         EXPECT_TRUE(session.BeginSequence(3));
         session.OnCancel([this] { lock.Cancel(); });
         lock.Start(3, LockTarget::Plus178, 0);
         return true;
       },
       {{"lock", 0, {}, true}, {"angle query", 2000 * kMs, {}, true}},
       [this](size_t, bool) {
         EXPECT_FALSE(lock.Cancelled());
         EXPECT_TRUE(lock.Reading().linkFailed);
         EXPECT_EQ(lock.Reading().verdict, 2) << "no angle came: the lock failed";
       },
       [this] { session.EndSequence(); }},
      {"register read",
       read,
       [this] {
         return read.Start({5, 1, 0}, 0);
       },
       {{"read", 0, {}, true}, {"first pass", 1 * kMs, {}, false}, {"a later pass", 50 * kMs, {}, false}},
       [this](size_t, bool startRefused) {
         EXPECT_FALSE(read.Cancelled());
         EXPECT_FALSE(read.Result().answered);
         if (startRefused) {
           EXPECT_EQ(read.Result().identifier, -1) << "refused at its start: it never ran";
           EXPECT_EQ(events.statuses.last(), op_texts::kAdapterRefused);
         } else {
           EXPECT_TRUE(read.Result().linkFailed);
         }
       }},
  };
  for (Row& row : rows) {
    for (const bool lost : {true, false}) {
      for (size_t faultAt = 0; faultAt < row.steps.size(); ++faultAt) {
        if (!lost && !row.steps[faultAt].sends) continue;  // nothing there to refuse
        SCOPED_TRACE(std::string(row.name) + (lost ? ": link lost after " : ": refused at ") + row.steps[faultAt].name);
        adapter->refuse = false;
        bus.TakeLinkLoss();
        bus.Receive().DiscardUnread();
        events.statuses.clear();
        bool started = true;
        for (size_t i = 0; i <= faultAt; ++i) {
          if (i == faultAt && !lost) adapter->refuse = true;
          const Step& step = row.steps[i];
          if (step.before) step.before();
          if (i == 0)
            started = row.start();
          else
            row.sequence.Tick(step.atUs);
        }
        if (lost) bus.ReportLinkLost("gone");
        const size_t triedBefore = adapter->tried.size();
        if (started) {
          ASSERT_TRUE(row.sequence.Running()) << "the fault comes while it runs";
          EXPECT_TRUE(session.EndOnLinkFault());
          EXPECT_FALSE(row.sequence.Running());
          if (row.ended) row.ended();
        }
        for (size_t i = faultAt + 1; i < row.steps.size(); ++i) {
          if (row.steps[i].before) row.steps[i].before();
          row.sequence.Tick(row.steps[i].atUs);
        }
        row.sequence.Tick(10'000 * kMs);
        EXPECT_EQ(adapter->tried.size(), triedBefore) << "a frame handed over after the fault";
        EXPECT_FALSE(session.SequenceRunning());
        EXPECT_TRUE(session.Ring().DispatcherOwns());
        row.expectFailed(faultAt, !started);
        bus.Log().TakeAll();
      }
    }
  }
}

}  // namespace
}  // namespace vornix
