#include "transport/receive_state.h"

#include <gtest/gtest.h>

namespace vornix {
namespace {

CanFrame Numbered(uint8_t n) { return CanFrame::Make(0x100 + n, kStandardFormat, {n}); }

TEST(ReceiveState, TenthUnreadFrameDropsTheOldest) {
  ReceiveState state;
  for (uint8_t n = 0; n < 9; ++n) state.Store(Numbered(n));
  EXPECT_EQ(state.UnreadCount(), 9);
  state.Store(Numbered(9));
  EXPECT_EQ(state.UnreadCount(), 9);
  FrameRecord r;
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.data[0], 1) << "frame 0 should have been dropped";
  for (uint8_t n = 2; n <= 9; ++n) {
    ASSERT_TRUE(state.TakeOldest(r));
    EXPECT_EQ(r.data[0], n);
  }
  EXPECT_FALSE(state.TakeOldest(r));
}

TEST(ReceiveState, DiscardLeavesOnlyLaterFrames) {
  ReceiveState state;
  for (uint8_t n = 0; n < 5; ++n) state.Store(Numbered(n));
  state.DiscardUnread();
  EXPECT_EQ(state.UnreadCount(), 0);
  state.Store(Numbered(42));
  FrameRecord r;
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.data[0], 42);
  EXPECT_FALSE(state.TakeOldest(r));
}

TEST(ReceiveState, PeekCopiesWithoutTaking) {
  ReceiveState state;
  for (uint8_t n = 0; n < 12; ++n) state.Store(Numbered(n));
  std::array<FrameRecord, kRxRingMaxUnread> seen;
  ASSERT_EQ(state.PeekUnread(seen), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(seen[i].data[0], 3 + i);
  EXPECT_EQ(state.UnreadCount(), 9);
}

TEST(ReceiveState, StandardFrameWritesOnlyTwoIdentifierBytesOfItsSlot) {
  ReceiveState state;
  FrameRecord r;
  state.Store(CanFrame::Make(0x12345678, kExtendedFormat, {1, 2, 3, 4}));  // slot 0
  ASSERT_TRUE(state.TakeOldest(r));
  for (uint8_t n = 1; n <= 9; ++n) state.Store(Numbered(n));     // slots 1..9
  state.Store(CanFrame::Make(0x0205, kStandardFormat, {0xAA}));  // slot 0 again
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(state.TakeOldest(r));
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.format, kStandardFormat);
  EXPECT_EQ(r.id[0], 0x05);
  EXPECT_EQ(r.id[1], 0x02);
  // Bytes the format does not name keep the old frame's: readers must ignore them.
  EXPECT_EQ(r.id[2], 0x34);
  EXPECT_EQ(r.id[3], 0x12);
  EXPECT_EQ(r.length, 1);
  EXPECT_EQ(r.data[1], 2);
}

TEST(ReceiveState, StoreSetsSeenAndLastFrame) {
  ReceiveState state;
  EXPECT_EQ(state.RxSeen(), 0u);
  state.Store(CanFrame::Make(0x12345678, kExtendedFormat, {9, 8}));
  EXPECT_EQ(state.RxSeen(), 1u);
  state.SetRxSeen(0);
  EXPECT_EQ(state.RxSeen(), 0u);
  const LastRxFrame last = state.CopyLast();
  EXPECT_EQ(last.format, kExtendedFormat);
  EXPECT_EQ(last.length, 2);
  EXPECT_EQ(last.id[3], 0x12);
  EXPECT_EQ(last.data[1], 8);
}

TEST(ReceiveState, EmptyFrameIsStoredWithNoData) {
  ReceiveState state;
  state.Store(CanFrame::Make(0x7, kStandardFormat, {0xAA, 0xBB}));
  state.Store(CanFrame::Make(0x7, kStandardFormat, {}));
  FrameRecord r;
  ASSERT_TRUE(state.TakeOldest(r));
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.length, 0);
}

}  // namespace
}  // namespace vornix
