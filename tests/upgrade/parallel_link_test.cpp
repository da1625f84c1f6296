// The links of a parallel upgrade: the demultiplexer that alone reads the
// ring and hands each servo its own replies, and the send queue paced to the
// link's rate.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "servo/register_id.h"
#include "upgrade/reply_demultiplexer.h"
#include "upgrade/send_pacer.h"

namespace vornix {
namespace {

CanFrame Reply(int servo, uint8_t tag) { return CanFrame::Make(uint32_t(servo), kStandardFormat, {0xF2, tag, 0, 0}); }
CanFrame RegisterReply(int servo, uint8_t sub) {
  return CanFrame::Make(RegisterId::Make(servo, true, 0xF2, sub).Value(), kExtendedFormat, {0});
}

std::vector<uint8_t> Tags(TransferLink& link) {
  std::vector<uint8_t> tags;
  FrameRecord frame;
  while (link.TakeOldest(frame)) tags.push_back(frame.data[1]);
  return tags;
}

struct Demultiplexed : testing::Test {
  sim::LinkConfig link{sim::LinkKind::kCanFd, 1000000, 5000000};
  FrameBus bus;
  SendPacer pacer{bus, link};
};

// The demultiplexer of `protocol` in front of the ring, and the links of two servos.
struct TwoServos {
  TwoServos(Demultiplexed& t, TransferProtocol protocol, int first, int second)
      : demultiplexer(t.bus, protocol),
        one(first, t.pacer, [this] { demultiplexer.CatchUp(); }),
        other(second, t.pacer, [this] { demultiplexer.CatchUp(); }) {
    demultiplexer.Add(one);
    demultiplexer.Add(other);
  }
  ReplyDemultiplexer demultiplexer;
  ServoLink one, other;
};

// Servo 2 and 3 answer interleaved, some answers twice, another servo's
// answers between them: each link gets its own servo's answers, duplicates
// and order kept, and a discard on one leaves the other's alone.
TEST_F(Demultiplexed, EachServoGetsItsOwnAnswersInOrderDuplicatesIncluded) {
  TwoServos servos(*this, TransferProtocol::CommandFrames, 2, 3);
  ReplyDemultiplexer& demultiplexer = servos.demultiplexer;
  ServoLink& two = servos.one;
  ServoLink& three = servos.other;
  const std::pair<int, uint8_t> arrivals[] = {{2, 1}, {3, 1}, {3, 1}, {2, 2}, {9, 7}, {2, 2}, {3, 2}, {2, 3}};
  for (auto [servo, tag] : arrivals) bus.Receive().Store(Reply(servo, tag));
  demultiplexer.CatchUp();
  EXPECT_EQ(bus.Receive().UnreadCount(), 0) << "the demultiplexer takes every frame, other servos' too";
  EXPECT_EQ(two.UnreadCount(), 4);
  EXPECT_EQ(Tags(two), (std::vector<uint8_t>{1, 2, 2, 3}));

  bus.Receive().Store(Reply(2, 4));
  // Still in the ring when servo 3 discards: the discard takes it out and hands it to servo 2.
  three.DiscardUnread();
  EXPECT_EQ(three.UnreadCount(), 0);
  EXPECT_EQ(Tags(two), (std::vector<uint8_t>{4}));
}

TEST_F(Demultiplexed, RegisterRepliesGoByTheirServoField) {
  TwoServos servos(*this, TransferProtocol::RegisterFrames, 5, 6);
  ServoLink& five = servos.one;
  ServoLink& six = servos.other;
  bus.Receive().Store(RegisterReply(6, 2));
  bus.Receive().Store(Reply(5, 1));  // a standard frame is no register reply
  bus.Receive().Store(RegisterReply(5, 3));
  bus.Receive().Store(RegisterReply(6, 3));
  servos.demultiplexer.CatchUp();
  std::vector<FrameRecord> unread(8);
  ASSERT_EQ(five.PeekUnread(unread), 1);
  EXPECT_EQ(RegisterId::FromValue(uint32_t(unread[0].id[0]) | uint32_t(unread[0].id[3]) << 24).sub, 3);
  EXPECT_EQ(six.UnreadCount(), 2);
}

// A waiting transfer wakes for its own answer, handed on by the
// demultiplexer's thread, and not for another servo's.
TEST_F(Demultiplexed, AWaitingTransferWakesForItsOwnAnswer) {
  TwoServos servos(*this, TransferProtocol::CommandFrames, 2, 3);
  ReplyDemultiplexer& demultiplexer = servos.demultiplexer;
  ServoLink& two = servos.one;
  ServoLink& three = servos.other;
  demultiplexer.Start();
  std::atomic<bool> woke{false};
  std::thread waiter([&] { woke = two.WaitForUnread(std::chrono::seconds(60), {}); });
  bus.Receive().Store(Reply(3, 1));
  EXPECT_TRUE(three.WaitForUnread(std::chrono::seconds(60), {}));
  EXPECT_FALSE(woke.load());
  EXPECT_EQ(two.UnreadCount(), 0);
  bus.Receive().Store(Reply(2, 5));
  waiter.join();
  EXPECT_TRUE(woke.load());
  EXPECT_EQ(Tags(two), (std::vector<uint8_t>{5}));
  demultiplexer.Stop();
}

// Records when each frame reached the adapter, on the pacer's own clock.
struct TimedAdapter : FrameAdapter {
  explicit TimedAdapter(const std::atomic<int64_t>& now) : clock(now) {}
  bool AdapterTransmit(const CanFrame& frame) override {
    std::lock_guard lock(guard);
    sent.push_back({clock.load(), frame});
    return true;
  }
  const std::atomic<int64_t>& clock;
  std::mutex guard;
  std::vector<std::pair<int64_t, CanFrame>> sent;
};

// A pacer on a bus whose adapter records the times, on a clock that moves only when the pacer sleeps.
struct PacedBus {
  explicit PacedBus(const sim::LinkConfig& link)
      : adapter(std::make_shared<TimedAdapter>(now)),
        pacer(
            bus, link, [this] { return now.load(); }, [this](int64_t us) { now += us; }) {
    bus.SetAdapter(adapter);
  }
  std::atomic<int64_t> now{0};
  FrameBus bus;
  std::shared_ptr<TimedAdapter> adapter;
  SendPacer pacer;
};

// Four senders at once, on a clock that moves only when the pacer sleeps:
// every frame reaches the adapter whole, once, and never before the link has
// carried all frames before it, less the lead.
TEST(SendPacer, NeverAsksTheLinkForMoreThanItsRate) {
  PacedBus paced({sim::LinkKind::kCanFd, 1000000, 5000000});
  SendPacer& pacer = paced.pacer;
  auto& adapter = paced.adapter;
  std::vector<std::thread> senders;
  for (int s = 0; s < 4; ++s)
    senders.emplace_back([&, s] {
      for (int i = 0; i < 50; ++i) {
        CanFrame frame = CanFrame::Make(uint32_t(s + 1), kStandardFormat, {});
        frame.length = uint8_t(i % 2 ? 64 : 7);
        frame.data[0] = uint8_t(i);
        EXPECT_TRUE(pacer.Send(frame).Sent());
      }
    });
  for (std::thread& t : senders) t.join();
  ASSERT_EQ(adapter->sent.size(), 200u);
  int64_t carried = 0;  // when the link has carried every frame before this one
  std::vector<int> next(5, 0);
  for (const auto& [at, frame] : adapter->sent) {
    EXPECT_GE(at, carried - SendPacer::kLeadUs);
    carried = std::max(carried, at) + pacer.WireTimeUs(frame);
    EXPECT_EQ(frame.data[0], next[frame.id[0]]++) << "each sender's frames in its order";
  }
  EXPECT_GE(paced.now.load(), carried - SendPacer::kLeadUs - pacer.WireTimeUs(adapter->sent.back().second));
}

// A frame from the bus while frames of the tool wait for the wire pushes them back by its time on it.
TEST(SendPacer, AReceivedFrameTakesItsTimeOnTheWire) {
  PacedBus paced({sim::LinkKind::kClassicCan, 1000000, 0});
  SendPacer& pacer = paced.pacer;
  CanFrame frame = CanFrame::Make(1, kStandardFormat, {1, 2, 3, 4, 5, 6, 7, 8});
  const int64_t wire = pacer.WireTimeUs(frame);
  const int frames = int(SendPacer::kLeadUs / wire) + 2;
  for (int i = 0; i < frames; ++i) pacer.Send(frame);
  FrameRecord received;
  received.length = 8;
  pacer.NoteReceived(received);
  pacer.Send(frame);
  EXPECT_EQ(paced.adapter->sent.back().first, (frames + 1) * wire - SendPacer::kLeadUs);
}

}  // namespace
}  // namespace vornix
