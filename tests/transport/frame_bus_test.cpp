#include "transport/frame_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "transport/rx_notify.h"

namespace vornix {
namespace {

class ScriptedAdapter : public FrameAdapter {
 public:
  explicit ScriptedAdapter(bool accept) : accept_(accept) {}
  bool AdapterTransmit(const CanFrame& frame) override {
    sent.push_back(frame);
    return accept_;
  }
  std::vector<CanFrame> sent;

 private:
  bool accept_;
};

class NotifyCounter : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != WM_RX_NOTIFY) return QObject::event(e);
    ++count;
    return true;
  }
  int count = 0;
};

struct FrameBusTest : testing::Test {
  FrameBus bus;
  NotifyCounter target;
  void SetUp() override { bus.SetNotifyTarget(&target); }
  void Deliver() { QCoreApplication::sendPostedEvents(&target); }
};

TEST_F(FrameBusTest, AcceptedFrameIsLoggedAndNotified) {
  auto adapter = std::make_shared<ScriptedAdapter>(true);
  bus.SetAdapter(adapter);
  const uint8_t id[4] = {0x05, 0x00, 0, 0};
  const uint8_t data[2] = {0xEF, 0x01};
  EXPECT_EQ(bus.SendFrame(id, data, kStandardFormat, 2), 1);
  Deliver();
  ASSERT_EQ(adapter->sent.size(), 1u);
  EXPECT_EQ(adapter->sent[0].Identifier(), 0x005u);
  EXPECT_EQ(adapter->sent[0].length, 2);
  const std::string log = bus.Log().TakeAll();
  EXPECT_NE(log.find(" <S> 00 05:ef 01 \r\n"), std::string::npos) << log;
  EXPECT_EQ(target.count, 1);
}

TEST_F(FrameBusTest, RefusedOrMissingAdapterLogsNothingAndStillReturnsOne) {
  const CanFrame frame = CanFrame::Make(0x1, kStandardFormat, {1});
  EXPECT_EQ(bus.SendFrame(frame), 1) << "no adapter";
  auto adapter = std::make_shared<ScriptedAdapter>(false);
  bus.SetAdapter(adapter);
  EXPECT_EQ(bus.SendFrame(frame), 1) << "adapter refuses";
  Deliver();
  EXPECT_EQ(adapter->sent.size(), 1u);
  EXPECT_TRUE(bus.Log().TakeAll().empty());
  EXPECT_EQ(target.count, 0);
}

TEST_F(FrameBusTest, ReceivedFrameGoesToRingLogAndNotification) {
  bus.StoreReceived(CanFrame::Make(0x12345678, kExtendedFormat, {1, 2}));
  Deliver();
  EXPECT_EQ(bus.Receive().UnreadCount(), 1);
  EXPECT_NE(bus.Log().TakeAll().find(" <R> 12 34 56 78:01 02 \r\n"), std::string::npos);
  EXPECT_EQ(target.count, 1);
}

// Regression: the raw form cut a length above 64 to 64 and sent that.
TEST_F(FrameBusTest, LengthAboveSixtyFourIsNotSent) {
  auto adapter = std::make_shared<ScriptedAdapter>(true);
  bus.SetAdapter(adapter);
  uint8_t data[80] = {};
  const uint8_t id[4] = {};
  EXPECT_EQ(bus.SendFrame(id, data, kStandardFormat, 80), 1);
  EXPECT_TRUE(adapter->sent.empty());
  EXPECT_EQ(bus.NotCarried(), 1u);
}

// What each link shape carries whole, and why not; nothing uncarried reaches
// the adapter, the log or the failure count of refusals.
TEST_F(FrameBusTest, FramesTheLinkCannotCarryWholeAreNotHandedOver) {
  const LinkCapacity classic{8, true, 0x7FF}, fd{64, true, 0x7FF}, serial{64, false, 0xFFFF};
  struct Case {
    const char* what;
    LinkCapacity link;
    CanFrame frame;
    CarryProblem problem;
  } cases[] = {
      {"8 bytes on classic", classic, CanFrame::Make(0x7FF, kStandardFormat, {1, 2, 3, 4, 5, 6, 7, 8}),
       CarryProblem::kNone},
      {"9 bytes on classic", classic, CanFrame::Make(0x105, kStandardFormat, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
       CarryProblem::kDataTooLong},
      {"9 bytes on FD", fd, CanFrame::Make(0x105, kStandardFormat, {1, 2, 3, 4, 5, 6, 7, 8, 9}), CarryProblem::kNone},
      {"standard 0x800 on CAN", fd, CanFrame::Make(0x800, kStandardFormat, {1}), CarryProblem::kIdentifierTooLarge},
      {"extended on CAN", classic, CanFrame::Make(0x1FFFFFFF, kExtendedFormat, {1}), CarryProblem::kNone},
      {"30-bit extended", fd, CanFrame::Make(0x20000000, kExtendedFormat, {1}), CarryProblem::kIdentifierTooLarge},
      {"extended on serial", serial, CanFrame::Make(0x00010105, kExtendedFormat, {}),
       CarryProblem::kExtendedIdentifier},
      {"extended with a small value on serial", serial, CanFrame::Make(0x5, kExtendedFormat, {1}),
       CarryProblem::kExtendedIdentifier},
      {"standard 0xFFFF on serial", serial, CanFrame::Make(0xFFFF, kStandardFormat, {1}), CarryProblem::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Link : ScriptedAdapter {
      explicit Link(LinkCapacity l) : ScriptedAdapter(true), link(l) {}
      int MaxDataLength() const override { return link.maxData; }
      bool CarriesExtendedIds() const override { return link.extendedIds; }
      uint32_t LargestStandardId() const override { return link.largestStandardId; }
      LinkCapacity link;
    };
    auto adapter = std::make_shared<Link>(c.link);
    FrameBus local;
    local.SetAdapter(adapter);
    const SendOutcome outcome = local.Send(c.frame);
    const bool carried = c.problem == CarryProblem::kNone;
    EXPECT_EQ(outcome.Sent(), carried);
    EXPECT_EQ(outcome.problem, c.problem);
    EXPECT_EQ(adapter->sent.size(), carried ? 1u : 0u);
    EXPECT_EQ(local.Log().TakeAll().empty(), !carried);
    EXPECT_EQ(local.NotCarried(), carried ? 0u : 1u);
    EXPECT_EQ(local.SendFailures(), 0u);
  }
}

}  // namespace
}  // namespace vornix

namespace vornix {
namespace {

// A flood of frames used to post one event per frame, growing the event queue
// without bound while the window was busy; pending notifications now coalesce.
TEST(FrameBusFlood, NotificationsCoalesceUntilHandled) {
  FrameBus bus;
  struct Handler : QObject {
    FrameBus* bus;
    int count = 0;
    bool event(QEvent* e) override {
      if (e->type() != WM_RX_NOTIFY) return QObject::event(e);
      bus->RxNotifyHandled();
      ++count;
      return true;
    }
  } target;
  target.bus = &bus;
  bus.SetNotifyTarget(&target);
  for (int i = 0; i < 1000; ++i) bus.StoreReceived(CanFrame::Make(1, 0, {}));
  QCoreApplication::sendPostedEvents(&target);
  EXPECT_EQ(target.count, 1);
  bus.StoreReceived(CanFrame::Make(1, 0, {}));
  QCoreApplication::sendPostedEvents(&target);
  EXPECT_EQ(target.count, 2);
  EXPECT_EQ(bus.Receive().UnreadCount(), 1001);
}

}  // namespace
}  // namespace vornix
