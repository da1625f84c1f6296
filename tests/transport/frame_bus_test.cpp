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

TEST_F(FrameBusTest, LengthAboveSixtyFourIsCut) {
  auto adapter = std::make_shared<ScriptedAdapter>(true);
  bus.SetAdapter(adapter);
  uint8_t data[80] = {};
  const uint8_t id[4] = {};
  bus.SendFrame(id, data, kStandardFormat, 80);
  ASSERT_EQ(adapter->sent.size(), 1u);
  EXPECT_EQ(adapter->sent[0].length, 64);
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
