/*
 * Exercises the store that passes received frames to their readers: a bounded ring of unread
 * frames, a seen flag and a copy of the last frame. Most tests store numbered frames and read the
 * numbers back, so that a lost, repeated or reordered frame shows. The rest cover reuse of a slot
 * and the wait for a frame.
 */
#include "transport/receive_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vornix {
namespace {

// The number is split over two data bytes, low byte first, because the identifier keeps only its
// low 8 bits. 300 gives identifier 0x12C and data 2C 01, which NumberOf joins back to 300.
CanFrame Numbered(int n) { return CanFrame::Make(0x100 + (n & 0xFF), kStandardFormat, {uint8_t(n), uint8_t(n >> 8)}); }
int NumberOf(const FrameRecord& r) { return r.data[0] | r.data[1] << 8; }

TEST(ReceiveState, AFullRingDropsTheOldestAndCountsIt) {
  ReceiveState state;
  for (int n = 0; n < kRxRingMaxUnread; ++n) state.Store(Numbered(n));
  EXPECT_EQ(state.UnreadCount(), kRxRingMaxUnread);
  EXPECT_EQ(state.DroppedCount(), 0u);
  // Two frames more than fit: the unread count stays at its limit and the oldest two make room.
  state.Store(Numbered(kRxRingMaxUnread));
  state.Store(Numbered(kRxRingMaxUnread + 1));
  EXPECT_EQ(state.UnreadCount(), kRxRingMaxUnread);
  EXPECT_EQ(state.DroppedCount(), 2u);
  FrameRecord r;
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(NumberOf(r), 2) << "frames 0 and 1 should have been dropped";
  for (int n = 3; n <= kRxRingMaxUnread + 1; ++n) {
    ASSERT_TRUE(state.TakeOldest(r));
    ASSERT_EQ(NumberOf(r), n);
  }
  EXPECT_FALSE(state.TakeOldest(r));
}

TEST(ReceiveState, DiscardLeavesOnlyLaterFrames) {
  ReceiveState state;
  for (int n = 0; n < 5; ++n) state.Store(Numbered(n));
  state.DiscardUnread();
  EXPECT_EQ(state.UnreadCount(), 0);
  state.Store(Numbered(42));
  FrameRecord r;
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.data[0], 42);
  EXPECT_FALSE(state.TakeOldest(r));
}

TEST(ReceiveState, PeekCopiesWithoutTakingWhatFitsAndWhatIsWanted) {
  ReceiveState state;
  for (int n = 0; n < 12; ++n) state.Store(Numbered(n));
  FrameRecord r;
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(state.TakeOldest(r));
  std::array<FrameRecord, 20> seen;
  // Twelve stored and three taken leaves 3 to 11, nine frames.
  ASSERT_EQ(state.PeekUnread(seen), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(NumberOf(seen[i]), 3 + i);
  EXPECT_EQ(state.UnreadCount(), 9);
  ASSERT_EQ(state.PeekUnread(std::span(seen).first(4)), 4) << "no more than the room given";
  EXPECT_EQ(NumberOf(seen[3]), 6);
  // The filter picks 4, 6, 8 and 10 and packs them from the front of seen.
  ASSERT_EQ(state.PeekUnread(seen, [](const FrameRecord& f) { return f.data[0] % 2 == 0; }), 4);
  EXPECT_EQ(NumberOf(seen[0]), 4);
  EXPECT_EQ(NumberOf(seen[3]), 10);
  // The last argument limits the frames examined, not those returned: of 3, 4, 5 and 6 only 4 and
  // 6 match.
  ASSERT_EQ(state.PeekUnread(seen, [](const FrameRecord& f) { return f.data[0] % 2 == 0; }, 4), 2)
      << "only the four oldest unread are looked at";
  EXPECT_EQ(NumberOf(seen[1]), 6);
  EXPECT_EQ(state.UnreadCount(), 9);
}

TEST(ReceiveState, StandardFrameWritesOnlyTwoIdentifierBytesOfItsSlot) {
  ReceiveState state;
  FrameRecord r;
  state.Store(CanFrame::Make(0x12345678, kExtendedFormat, {1, 2, 3, 4}));  // slot 0
  ASSERT_TRUE(state.TakeOldest(r));
  // Each frame is taken at once, so the ring moves through its other slots without filling up and
  // the next store returns to slot 0.
  for (int n = 1; n < kRxRingSlots; ++n) {  // every other slot
    state.Store(Numbered(n));
    ASSERT_TRUE(state.TakeOldest(r));
  }
  state.Store(CanFrame::Make(0x0205, kStandardFormat, {0xAA}));  // slot 0 again
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.format, kStandardFormat);
  EXPECT_EQ(r.id[0], 0x05);
  EXPECT_EQ(r.id[1], 0x02);
  // Bytes the format does not name keep the old frame's: readers must ignore them.
  EXPECT_EQ(r.id[2], 0x34);
  EXPECT_EQ(r.id[3], 0x12);
  EXPECT_EQ(r.length, 1);
  // The new frame has one data byte, so the third still holds the old frame's 3; length tells how
  // much counts.
  EXPECT_EQ(r.data[2], 3);
}

TEST(ReceiveState, StoreSetsSeenAndLastFrame) {
  ReceiveState state;
  EXPECT_EQ(state.RxSeen(), 0u);
  state.Store(CanFrame::Make(0x12345678, kExtendedFormat, {9, 8}));
  EXPECT_EQ(state.RxSeen(), 1u);
  // Clearing the flag must leave the last frame readable, as the copy below shows.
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
  // r still holds the first frame with its length of 2, so this take must overwrite it with 0.
  ASSERT_TRUE(state.TakeOldest(r));
  EXPECT_EQ(r.length, 0);
}

// A reader that waits for an answer is woken by the frame itself, and a wait
// with nothing coming ends at its time.
TEST(ReceiveState, WaitForUnreadEndsWithAFrameOrItsTime) {
  using namespace std::chrono;
  ReceiveState state;
  const auto start = steady_clock::now();
  EXPECT_FALSE(state.WaitForUnread(milliseconds(20)));
  EXPECT_GE(steady_clock::now() - start, milliseconds(20));
  std::thread writer([&] {
    // The delay lets the wait below normally begin on an empty ring, so that the store has to wake
    // it.
    std::this_thread::sleep_for(milliseconds(10));
    state.Store(Numbered(1));
  });
  EXPECT_TRUE(state.WaitForUnread(seconds(10)));
  writer.join();
  // Waiting only reports the frame; it stays unread until someone takes it.
  EXPECT_EQ(state.UnreadCount(), 1);
}

}  // namespace
}  // namespace vornix
