/*
 * Feeds hand-made identity replies to HandleDeviceInfoReply and checks what it leaves in the
 * assembly, the text table and the listing. Byte 0 of the replies is 0xF0; in byte 1 the 0x80 bit
 * marks the final segment and the low bits give its index, and up to six text bytes follow.
 * Assembly and flags live for a whole test, so consecutive Handle calls act like consecutive
 * frames, and later expectations depend on the earlier ones.
 */
#include "rx/device_info_reply.h"

#include <gtest/gtest.h>

#include "tests/support/fake_servo_listing.h"
#include "tests/support/frame_records.h"

namespace vornix {
namespace {

struct DeviceInfoTest : testing::Test {
  DeviceInfoAssembly assembly;
  DeviceInfoFlags flags;
  IdentityTextTable texts;
  FakeServoListing listing;
  void Handle(const FrameRecord& frame) { HandleDeviceInfoReply(frame, assembly, flags, texts, listing); }
};

TEST_F(DeviceInfoTest, SingleFinalSegmentListsTheServoOnce) {
  const FrameRecord reply = Record(5, {0xF0, 0x80, 0x31, 0x2E, 0x30, 0x2E, 0x32, 0x00});
  Handle(reply);
  EXPECT_EQ(listing.info, "00 05:f0 80 31 2e 30 2e 32 00 \r\n");
  EXPECT_EQ(listing.ids, std::vector<int>{5});
  EXPECT_EQ(texts.Text(5), "1.0.2");
  EXPECT_EQ(listing.refreshes, 1);
  EXPECT_FALSE(flags.notFound);

  Handle(reply);
  EXPECT_EQ(listing.info, "00 05:f0 80 31 2e 30 2e 32 00 \r\n") << "a listed servo is not listed again";
  EXPECT_EQ(listing.ids, std::vector<int>{5});
  EXPECT_EQ(texts.Text(5), "1.0.2");
  EXPECT_EQ(listing.refreshes, 1) << "the first-listing refresh runs once";
}

TEST_F(DeviceInfoTest, TwoSegmentsJoinToTwelveTextBytes) {
  Handle(Record(7, {0xF0, 0x00, 'V', 'R', 'X', '-', 'J', '1'}));
  EXPECT_EQ(texts.Text(7), "") << "between segments the entry is empty";
  EXPECT_TRUE(listing.ids.empty());
  Handle(Record(7, {0xF0, 0x81, '2', '.', '3', '.', '4', '5'}));
  // Two header bytes plus two segments of six: 2 + 2 * 6 = 14. The listed header reads f0 80
  // although neither frame carried 80 in byte 1.
  EXPECT_EQ(assembly.record.length, 14);
  EXPECT_EQ(texts.Text(7), "VRX-J12.3.45");
  EXPECT_EQ(listing.info, "00 07:f0 80 56 52 58 2d 4a 31 32 2e 33 2e 34 35 \r\n");
  EXPECT_EQ(listing.ids, std::vector<int>{7});
}

TEST_F(DeviceInfoTest, ASegmentOfAnotherServoClosesTheAssemblyTwoBytesShort) {
  Handle(Record(3, {0xF0, 0x00, 'a', 'b', 'c', 'd', 'e', 'f'}));  // clears the first-segment flag
  Handle(Record(3, {0xF0, 0x01, 'g', 'h', 'i', 'j', 'k', 'l'}));
  Handle(Record(9, {0xF0, 0x00, 'x', 'x', 'x', 'x', 'x', 'x'}));
  // Servo 3 never sent a final segment; the frame of servo 9 alone closes its assembly. With k = 1
  // the length is 12, header included, which leaves ten text bytes and loses 'k' and 'l'.
  ASSERT_EQ(listing.ids, std::vector<int>{3});
  // The new segment is copied in before the assembly closes, and the length
  // 6(k+1) leaves out the last two bytes.
  EXPECT_EQ(texts.Text(3), "xxxxxxghij");
  EXPECT_EQ(listing.info, "00 03:00 00 78 78 78 78 78 78 67 68 69 6a \r\n");
  EXPECT_EQ(assembly.record.id[0], 9);
}

// Replies the 64-byte assembly and the 80-byte entry cannot hold used to be
// copied past both; they are ignored and leave everything as it was.
TEST_F(DeviceInfoTest, RepliesThatDoNotFitAreIgnored) {
  Handle(Record(5, {0xF0, 0x80, 0x31, 0x2E, 0x30, 0x2E, 0x32, 0x00}));
  const std::string info = listing.info;
  const FrameRecord before = assembly.record;
  std::vector<uint8_t> fd(64, 0x41);
  fd[0] = 0xF0;
  fd[1] = 0x80;
  const FrameRecord ignored[] = {
      Record(5, {0xF0}),
      Record(5, {0xF0, 0x8A, 1, 2, 3, 4, 5, 6}),  // final segment 10
      Record(5, {0xF0, 0x0F, 1, 2, 3, 4, 5, 6}),  // segment 15
      Record(5, {0xF0, 0x80, 1, 2, 3, 4, 5, 6, 7}),
      Record(5, fd),
  };
  for (const FrameRecord& f : ignored) {
    Handle(f);
    EXPECT_EQ(texts.Text(5), "1.0.2") << int(f.length);
  }
  EXPECT_EQ(listing.info, info);
  EXPECT_EQ(assembly.record.data, before.data);
  EXPECT_EQ(assembly.record.length, before.length);
  EXPECT_TRUE(flags.firstSegment);

  // Segment i starts at byte 2 + 6i: index 9 starts at 56 and ends by 62, inside the 64 bytes,
  // while index 10 would run from 62 to 68. Four payload bytes give the length 56 + 4 = 60.
  Handle(Record(6, {0xF0, 0x89, 'l', 'a', 's', 't'}));  // the highest index that fits, short payload
  EXPECT_EQ(assembly.record.length, 60);
  // The 0x00 of the first reply still stands at byte 7 and ends the text long before "last".
  EXPECT_EQ(texts.Text(6), "1.0.2") << "the assembly keeps the bytes of earlier segments";
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(assembly.record.data.data()) + 56, 4), "last");
}

TEST_F(DeviceInfoTest, ShortPayloadsAndTheServoIdByteNameTheListing) {
  // Only the low identifier byte names the servo, so 0x1FF is listed as 255, while the info line
  // prints both bytes.
  Handle(Record(0x1FF, {0xF0, 0x80, 'A'}));
  EXPECT_EQ(listing.info, "01 ff:f0 80 41 \r\n");
  EXPECT_EQ(listing.ids, std::vector<int>{255});
  EXPECT_EQ(texts.Text(255), "A");
  EXPECT_EQ(texts.Text(256), "");
  EXPECT_EQ(texts.Text(-1), "");
}

}  // namespace
}  // namespace vornix
