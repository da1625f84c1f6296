/*
 * Converts frames to the kernel's SocketCAN record and back, then feeds the reverse conversion
 * records it must refuse or cut short. A second test sends one classic frame between two channels
 * on a virtual interface, and skips where the kernel or the interface is lacking.
 */
#include <gtest/gtest.h>

#include "transport/socketcan_channel.h"
#include "transport/socketcan_frame.h"

namespace vornix {
namespace {

TEST(SocketCanFrame, ClassicAndFdRecordsBothWays) {
  struct Case {
    CanFrame frame;
    bool fd;
    size_t size;
    canid_t id;
    uint8_t len;
  } cases[] = {
      {CanFrame::Make(0x123, kStandardFormat, {1, 2}), false, CAN_MTU, 0x123, 2},
      {CanFrame::Make(0x12345678, kExtendedFormat, {1}), false, CAN_MTU, 0x12345678 | CAN_EFF_FLAG, 1},
      {CanFrame::Make(0x7FF, kStandardFormat, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), false, CAN_MTU, 0x7FF, 8},
      {CanFrame::Make(0x7FF, kStandardFormat, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), true, CANFD_MTU, 0x7FF,
       16},
  };
  // Classic records hold at most 8 data bytes, so the 12-byte frame is cut to 8; the 13-byte FD
  // frame grows to 16, the next length CAN FD can carry.
  for (const Case& c : cases) {
    canfd_frame record;
    EXPECT_EQ(ToSocketCan(c.frame, c.fd, record), c.size);
    EXPECT_EQ(record.can_id, c.id);
    EXPECT_EQ(record.len, c.len);
    CanFrame back;
    // Starts as the opposite of the expected value, so the check passes only if the conversion
    // sets it.
    bool fd = !c.fd;
    ASSERT_TRUE(FromSocketCan(record, c.size, back, fd));
    EXPECT_EQ(fd, c.fd);
    EXPECT_EQ(back.Identifier(), c.frame.Identifier());
    EXPECT_EQ(back.format, c.frame.format);
    EXPECT_EQ(back.length, c.len);
  }
  canfd_frame remote{};
  remote.can_id = 0x10 | CAN_RTR_FLAG;
  CanFrame f;
  bool fd;
  EXPECT_FALSE(FromSocketCan(remote, CAN_MTU, f, fd));
  // With the remote flag gone, only the size of 5 is left to cause the refusal.
  remote.can_id = 0x10;
  EXPECT_FALSE(FromSocketCan(remote, 5, f, fd));  // a short read
  remote.len = 200;                               // a length the record cannot hold
  ASSERT_TRUE(FromSocketCan(remote, CAN_MTU, f, fd));
  EXPECT_EQ(f.length, 8);
}

TEST(SocketCanChannel, LiveOnVirtualCan) {
  if (!SocketCanAvailable()) GTEST_SKIP() << "this kernel has no SocketCAN (socket(PF_CAN) fails)";
  SocketCanChannel sender("vcan0"), receiver("vcan0");
  if (!sender.Open({true, 1000000, 5000000}) || !receiver.Open({true, 1000000, 5000000}))
    GTEST_SKIP() << "no vcan0 interface (ip link add vcan0 type vcan; ip link set vcan0 mtu 72 up)";
  ASSERT_TRUE(sender.Send(CanFrame::Make(0x123, 0, {1, 2}), false));
  CanFrame got;
  bool fd = true;
  // Delivery may lag the send, so try up to 1000 times, 100 microseconds apart.
  for (int i = 0; i < 1000 && !receiver.Receive(got, fd); ++i) usleep(100);
  EXPECT_EQ(got.Identifier(), 0x123u);
  EXPECT_FALSE(fd);
}

}  // namespace
}  // namespace vornix
