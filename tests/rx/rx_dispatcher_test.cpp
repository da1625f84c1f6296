/*
 * Stores frames in a receive ring, calls OnRxNotify and checks where each one ends up: as a
 * telemetry datagram, in the status sink, in the rotation test or in the servo listing. A call
 * first looks through the unread frames for identity replies, without consuming them, and then
 * drains the ring as the mode demands. Streaming publishes the status frames of one servo, general
 * mode those of every servo, and with the upgrade disabled the frames stay unread. Telemetry goes
 * through a real UDP socket, so the tests compare the record names that arrive.
 */
#include "rx/rx_dispatcher.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "telemetry/telemetry_publisher.h"
#include "tests/support/fake_servo_listing.h"
#include "tests/support/frame_records.h"
#include "tests/support/udp_receiver.h"
#include "transport/receive_state.h"

namespace vornix {
namespace {

// Stands in for the one-key test and records the positions it is given. With stopAfter = n the
// n-th Step ends the test from inside the call, so the dispatcher has to ask OneKeyTestRunning
// again before the next frame. The default -1 equals no size, and the test runs on.
class FakeRotation : public RotationStepSink {
 public:
  bool OneKeyTestRunning() const override { return running; }
  void Step(int position) override {
    positions.push_back(position);
    if (int(positions.size()) == stopAfter) running = false;
  }
  bool running = true;
  int stopAfter = -1;
  std::vector<int> positions;
};

// Members are built in the order they are declared: the receiver must exist before the publisher
// asks for its port, and the dispatcher comes after the four objects it is given.
struct RxDispatcherTest : testing::Test {
  ReceiveState ring;
  UdpReceiver plotJuggler;
  TelemetryPublisher telemetry{plotJuggler.Port()};
  IdentityTextTable texts;
  FakeServoListing listing;
  RxDispatcher dispatcher{ring, telemetry, texts, listing};
  FakeRotation rotation;

  void SetUp() override {
    telemetry.Open();
    dispatcher.SetRotationTest(&rotation);
  }
  // The record names of every datagram that arrived, in order.
  std::vector<std::string> Records() {
    std::vector<std::string> names;
    // The first datagram gets a longer wait than those after it, and the loop ends at the first
    // wait that brings nothing. Each call drains the socket, so the next one sees only newer
    // records.
    while (auto datagram = plotJuggler.Receive(names.empty() ? 200 : 20))
      names.push_back(nlohmann::json::from_msgpack(*datagram).begin().key());
    return names;
  }
};

// The position is sent low byte first: 0x21, 0x03 reads as 0x321.
const std::vector<uint8_t> kStatus = {0xEE, 0x00, 0x21, 0x03, 0, 0, 0, 0};  // P = 0x321
const std::vector<uint8_t> kIdentity = {0xF0, 0x80, 0x31, 0x2E, 0x30, 0x2E, 0x32, 0x00};

// The upgrade flag stays true while streaming; only General(false) stands for the time the upgrade
// worker owns the ring.
RxDispatchInputs Streaming(int servo, bool plotJugglerOnly = false) { return {true, servo, true, plotJugglerOnly}; }
RxDispatchInputs General(bool upgradeEnabled) { return {false, 0, upgradeEnabled, false}; }

// What the live plots get: the header of every status frame published as an
// info record, keyed like the record; no command echo.
struct RecordingStatusSink : StatusSink {
  void OnStatus(int servoId, const StatusHeader& header) override { seen.emplace_back(servoId, header.position); }
  std::vector<std::pair<int, int>> seen;
};

TEST_F(RxDispatcherTest, StatusSinkGetsWhatIsPublishedAsInfoRecords) {
  RecordingStatusSink sink;
  dispatcher.SetStatusSink(&sink);
  ring.Store(Frame(5, kStatus));
  ring.Store(Frame(6, kStatus));
  dispatcher.OnRxNotify(Streaming(5));
  // The frame of servo 6 was consumed without being reported, so it does not turn up in the
  // general call below.
  EXPECT_EQ(sink.seen, (std::vector<std::pair<int, int>>{{5, 0x321}}));
  sink.seen.clear();
  ring.Store(Frame(6, {0xEE, 0x00, 0x44, 0x04, 0, 0, 0, 0}));
  ring.Store(Frame(7, {0xA1, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00}));  // a command echo
  dispatcher.OnRxNotify(General(true));
  EXPECT_EQ(sink.seen, (std::vector<std::pair<int, int>>{{6, 0x444}}));
  dispatcher.SetStatusSink(nullptr);  // a closed plot gets nothing
  ring.Store(Frame(6, kStatus));
  dispatcher.OnRxNotify(General(true));
  // The one entry is still the 0x444 from before; the list was not cleared this time.
  EXPECT_EQ(sink.seen.size(), 1u);
}

TEST_F(RxDispatcherTest, EmptyRingDoesNothing) {
  for (const RxDispatchInputs& in : {Streaming(5), General(true), General(false)}) dispatcher.OnRxNotify(in);
  EXPECT_EQ(listing.lookups, 0);
  EXPECT_TRUE(Records().empty());
}

TEST_F(RxDispatcherTest, StreamingPublishesOnlyStatusFramesOfTheSelectedServo) {
  ring.Store(Frame(5, kStatus));
  ring.Store(Frame(6, kStatus));                               // another servo
  ring.Store(Frame(5, {0xA6, 0x00, 0x55, 0x05, 0, 0, 0, 0}));  // not EE
  ring.Store(Frame(9, kIdentity));
  ring.Store(Frame(5, {0xEE, 0x00, 0x44, 0x04, 0, 0, 0, 0}));
  dispatcher.OnRxNotify(Streaming(5));
  EXPECT_EQ(ring.UnreadCount(), 0) << "every frame is consumed";
  // Of the five frames only the two with first byte EE from servo 5 are published; the A6 frame is
  // dropped although its servo matches.
  EXPECT_EQ(Records(), (std::vector<std::string>{"info5", "info5"}));
  EXPECT_EQ(rotation.positions, (std::vector<int>{0x321, 0x444}));
  EXPECT_EQ(listing.ids, std::vector<int>{9}) << "the identity pass still runs";
}

TEST_F(RxDispatcherTest, StreamingSkipsTheRotationTestForPlotJugglerOnlyAndWhenTheTestEnds) {
  ring.Store(Frame(5, kStatus));
  dispatcher.OnRxNotify(Streaming(5, true));
  EXPECT_EQ(Records(), std::vector<std::string>{"info5"});
  EXPECT_TRUE(rotation.positions.empty());

  // The test ends inside the first of three frames. The other two must still be published, but no
  // longer reach Step.
  rotation.stopAfter = 1;  // the first step ends the one-key test
  for (int i = 0; i < 3; ++i) ring.Store(Frame(5, kStatus));
  dispatcher.OnRxNotify(Streaming(5));
  EXPECT_EQ(rotation.positions.size(), 1u);
  EXPECT_EQ(Records().size(), 3u);
}

TEST_F(RxDispatcherTest, GeneralModePublishesStatusOfEveryServoByLength) {
  ring.Store(Frame(3, kStatus));
  // Seven bytes starting with A1 form a command echo, published under "cmd" instead of "info".
  ring.Store(Frame(12, {0xA1, 0xE8, 0x03, 0xC8, 0x00, 0x32, 0x00}));
  ring.Store(Frame(4, {0x38, 1, 2, 3, 4, 5, 6, 7}));  // not a status reply
  ring.Store(Frame(0x105, kStatus));                  // identifier byte 0 names the servo
  dispatcher.OnRxNotify(General(true));
  EXPECT_EQ(ring.UnreadCount(), 0);
  EXPECT_EQ(Records(), (std::vector<std::string>{"info3", "cmd12", "info5"}));
  EXPECT_TRUE(rotation.positions.empty());
}

TEST_F(RxDispatcherTest, RingIsLeftAloneWhileTheUpgradeButtonIsDisabled) {
  ring.Store(Frame(3, kStatus));
  ring.Store(Frame(8, kIdentity));
  dispatcher.OnRxNotify(General(false));
  EXPECT_EQ(ring.UnreadCount(), 2) << "the upgrade worker reads these itself";
  EXPECT_TRUE(Records().empty());
  EXPECT_EQ(listing.ids, std::vector<int>{8});
  const int lookups = listing.lookups;
  dispatcher.OnRxNotify(General(false));
  // The reply is still unread, so each call finds it again; the lookup in the listing is what
  // keeps servo 8 from being added twice.
  EXPECT_EQ(listing.lookups, lookups + 1) << "the identity reply is decoded again by every call";
  EXPECT_EQ(listing.ids, std::vector<int>{8});
  EXPECT_EQ(texts.Text(8), "1.0.2");

  dispatcher.OnRxNotify(General(true));
  EXPECT_EQ(ring.UnreadCount(), 0);
  EXPECT_EQ(Records(), std::vector<std::string>{"info3"});
}

// The receive thread stores frames while the window handles the ring. A call
// takes only what its identity pass saw: the rest, here an identity reply
// stored as the servo before it is listed, waits for the next call.
TEST_F(RxDispatcherTest, FramesStoredDuringACallWaitForTheNext) {
  // AddServo runs in the middle of OnRxNotify, which makes it the place to imitate the receive
  // thread without a second thread. The exchange empties the list before storing, so adding servo
  // 9 later does not store the frames again.
  struct ListingWhileFramesArrive : FakeServoListing {
    ReceiveState* ring = nullptr;
    std::vector<CanFrame> arriving;
    void AddServo(int servoId) override {
      FakeServoListing::AddServo(servoId);
      for (const CanFrame& frame : std::exchange(arriving, {})) ring->Store(frame);
    }
  };
  // Ring, listing and dispatcher are new for each mode, so servos 8 and 9 have to be listed again
  // in the second round. The two info5 records come one from each call.
  for (const RxDispatchInputs& mode : {General(true), Streaming(5)}) {
    ReceiveState frames;
    ListingWhileFramesArrive arrivals;
    arrivals.ring = &frames;
    arrivals.arriving = {Frame(9, kIdentity), Frame(5, kStatus)};
    RxDispatcher handler{frames, telemetry, texts, arrivals};
    frames.Store(Frame(8, kIdentity));
    frames.Store(Frame(5, kStatus));
    handler.OnRxNotify(mode);
    EXPECT_EQ(arrivals.ids, std::vector<int>{8});
    EXPECT_EQ(frames.UnreadCount(), 2) << "what came during the call is still there";
    handler.OnRxNotify(mode);
    EXPECT_EQ(arrivals.ids, (std::vector<int>{8, 9}));
    EXPECT_EQ(frames.UnreadCount(), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"info5", "info5"}));
  }
}

// Every length 0..64 with every first byte, whatever the rest holds and in
// every mode: nothing may read or write outside the frame, the assembly or
// the identity table (run under AddressSanitizer in the test command).
TEST_F(RxDispatcherTest, EveryLengthAndFirstByteGoesThroughWithoutHarm) {
  // The fixed seed lets a failing run be repeated with the same build.
  std::mt19937 random(20240325);
  const RxDispatchInputs modes[] = {Streaming(1), General(true), General(false)};
  int index = 0;
  for (int length = 0; length <= kMaxFrameData; ++length) {
    for (int first = 0; first < 256; ++first) {
      std::vector<uint8_t> bytes(static_cast<size_t>(length));
      for (uint8_t& b : bytes) b = uint8_t(random());
      if (length > 0) bytes[0] = uint8_t(first);
      // An empty frame has no first byte to set, so length 0 simply goes through 256 times with
      // varying identifiers.
      ring.Store(Frame(random() & 0x7FF, bytes, uint8_t(random() & 1)));
      // The mode changes with every frame. As 256 leaves remainder 1 when divided by 3, a given
      // first byte meets the next mode at the next length: byte 0 gets mode 0 at length 0, mode 1
      // at length 1 and mode 2 at length 2. A frame left unread by General(false) is taken by the
      // streaming call that follows.
      dispatcher.OnRxNotify(modes[index++ % 3]);
    }
  }
  // Strictly less: a text may never fill its whole entry, whatever bytes the random identity
  // replies carried.
  for (int id = 0; id < kIdentityEntries; ++id) EXPECT_LT(texts.Text(id).size(), size_t(kIdentityTextBytes));
  EXPECT_LE(dispatcher.Assembly().record.length, kMaxFrameData);
}

}  // namespace
}  // namespace vornix
