// The "485" link: the SerialFrame decoder, then the link for real over a
// pseudo-terminal pair, through the connection and its receive thread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/transport/pty_pair.h"
#include "transport/connection.h"
#include "transport/receive_thread.h"
#include "transport/serial_frame.h"

namespace vornix {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(SerialFrame, BuildsTheWorkedExample) {
  std::array<uint8_t, kSerialFrameSendBuffer> out;
  const size_t n = BuildSerialFrame(CanFrame::Make(0x0123, 0, {1, 2}), out);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + n), (Bytes{0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE}));
}

struct Decoded {
  SerialFrameQueue queue;
  SerialFrameDecoder decoder{queue};
  std::vector<Bytes> Frames() {
    std::vector<Bytes> frames;
    SerialFrameQueue::Entry e;
    while (queue.Take(e)) frames.emplace_back(e.begin(), e.begin() + 4 + e[3]);
    return frames;
  }
};

TEST(SerialFrame, DecoderTakesGoodFramesAndDropsTheRest) {
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<Bytes> frames;
  } cases[] = {
      {"two in one read",
       {0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE, 0xA5, 0x05, 0x00, 0x00, 0xAA},
       {{0xA5, 0x23, 0x01, 0x02, 0x01, 0x02}, {0xA5, 0x05, 0x00, 0x00}}},
      {"bytes before the start byte", {0x00, 0x13, 0xFF, 0xA5, 0x05, 0x00, 0x00, 0xAA}, {{0xA5, 0x05, 0x00, 0x00}}},
      {"wrong checksum", {0xA5, 0x05, 0x00, 0x00, 0xAB, 0xA5, 0x05, 0x00, 0x00, 0xAA}, {{0xA5, 0x05, 0x00, 0x00}}},
      // A length of 64 drops the four header bytes; the decoder starts over with the next byte.
      {"length 64", {0xA5, 0x01, 0x00, 0x40, 0xA5, 0x05, 0x00, 0x00, 0xAA}, {{0xA5, 0x05, 0x00, 0x00}}},
      {"length 255", {0xA5, 0x01, 0x00, 0xFF, 0xA5, 0x05, 0x00, 0x00, 0xAA}, {{0xA5, 0x05, 0x00, 0x00}}},
  };
  for (const Case& c : cases) {
    Decoded d;
    d.decoder.Feed(c.stream.data(), c.stream.size());
    EXPECT_EQ(d.Frames(), c.frames) << c.what;
  }
}

TEST(SerialFrame, FramesSplitAcrossReadsAndAFullQueueDropsTheNewest) {
  Decoded d;
  const Bytes frame = {0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE};
  for (uint8_t b : frame) d.decoder.Feed(&b, 1);
  EXPECT_EQ(d.queue.Count(), 1);
  for (int i = 1; i < 70; ++i) d.decoder.Feed(frame.data(), frame.size());
  EXPECT_EQ(d.queue.Count(), 63);
  SerialFrameQueue::Entry e;
  d.queue.Take(e);
  const Bytes marked = {0xA5, 0x99, 0x00, 0x00, 0x3E};
  d.decoder.Feed(marked.data(), marked.size());
  EXPECT_EQ(d.queue.Count(), 63);
  std::vector<Bytes> frames = d.Frames();
  EXPECT_EQ(frames.back(), (Bytes{0xA5, 0x99, 0x00, 0x00}));
}

TEST(RawBytes, HexOrOneCharacterPerByte) {
  const uint8_t bytes[] = {0x41, 0x42, 0xE9};
  EXPECT_EQ(RawBytesText(bytes, 2, true), "41 42 ");
  EXPECT_EQ(RawBytesText(bytes, 2, false), "AB");
  EXPECT_EQ(RawBytesText(bytes, 3, false), "AB\xC3\xA9");  // byte E9 is the character U+00E9
}

struct Rs485Test : testing::Test {
  PtyPair pty;
  FrameBus bus;
  Connection connection{bus, AdapterLibraries{}};
  std::vector<std::string> boxes;

  uint8_t Connect(const std::string& port, int baud = 115200) {
    ConnectRequest request;
    request.baud = baud;
    request.serialPort = port;
    request.showMessage = [this](const std::string& t) { boxes.push_back(t); };
    return connection.Connect("485", request).code;
  }
  // Waits for the log to hold `want` bytes of text, or `lines` lines.
  std::string LogText(size_t want, int lines = 0) {
    std::string text;
    auto enough = [&] {
      if (lines == 0) return text.size() >= want;
      int n = 0;
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
      return n >= lines;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!enough() && std::chrono::steady_clock::now() < end) {
      text += bus.Log().TakeAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return text;
  }
  static std::string WithoutTimeStamps(const std::string& log) {
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
      const size_t blank = log.find(' ', at), end = log.find("\r\n", at);
      if (end == std::string::npos) break;
      out += log.substr(blank + 1, end + 2 - blank - 1);
      at = end + 2;
    }
    return out;
  }
  void SetUp() override { ASSERT_FALSE(pty.secondary.empty()) << "no pseudo-terminal"; }
  void TearDown() override { connection.Release("485"); }
};

TEST_F(Rs485Test, MissingPortAndRefusedLineSettings) {
  EXPECT_EQ(Connect("vornix-no-such-port"), kConnectRefused);
  // The port's name, then why the system refused it and what to do.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("vornix-no-such-port\r\n", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("没有这个设备"), std::string::npos) << boxes[0];
  EXPECT_EQ(Connect(pty.secondary, 0), kConnectRefused);
  EXPECT_EQ(boxes.back(), "配置出错,请重试!");
  EXPECT_EQ(bus.Connected.load(), 0u);
  // The port was closed again: it opens now.
  EXPECT_EQ(Connect(pty.secondary, 115200), kConnectOk);
  EXPECT_EQ(bus.Connected.load(), 1u);
}

// Regression: only the two low identifier bytes travel, so an extended
// register frame 0x00010105 went out as the standard frame 0x0105, which a
// servo reads as a command frame. Extended frames are not sent at all.
TEST_F(Rs485Test, ExtendedFramesAreNotSentInEitherMode) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  for (bool passThrough : {false, true}) {
    connection.Options().passThrough = passThrough;
    const SendOutcome outcome = bus.Send(CanFrame::Make(0x00010105, kExtendedFormat, {0xC0}));
    EXPECT_EQ(outcome.kind, SendOutcome::Kind::kNotCarried);
    EXPECT_EQ(outcome.problem, CarryProblem::kExtendedIdentifier);
  }
  connection.Options().passThrough = false;
  // Two whole identifier bytes travel, so a standard 0x1234 goes as it is.
  EXPECT_TRUE(bus.Send(CanFrame::Make(0x1234, kStandardFormat, {1})).Sent());
  EXPECT_EQ(pty.Read(6), (Bytes{0xA5, 0x34, 0x12, 0x01, 0x01, 0xED})) << "the first bytes on the line";
  EXPECT_EQ(WithoutTimeStamps(bus.Log().TakeAll()), "<S> 12 34:01 \r\n");
  EXPECT_EQ(bus.NotCarried(), 2u);
}

TEST_F(Rs485Test, FramedAndPassThroughSending) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  const CanFrame frame = CanFrame::Make(0x0123, 0, {1, 2});
  bus.SendFrame(frame);
  EXPECT_EQ(pty.Read(7), (Bytes{0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE}));
  connection.Options().passThrough = true;
  bus.SendFrame(frame);
  EXPECT_EQ(pty.Read(2), (Bytes{0x01, 0x02}));
  EXPECT_EQ(WithoutTimeStamps(bus.Log().TakeAll()), "<S> 01 23:01 02 \r\n<S> 01 23:01 02 \r\n");
}

TEST_F(Rs485Test, ReceivesFramesWholeSplitAndAfterGarbage) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  pty.Write({0x11, 0x22, 0xA5, 0x23, 0x01, 0x02, 0x01, 0x02, 0xCE, 0xA5, 0x05, 0x00, 0x00, 0xAA, 0xA5, 0x06});
  pty.Write({0x00, 0x01, 0x09, 0xB5});
  const std::string want = "<R> 01 23:01 02 \r\n<R> 00 05:\r\n<R> 00 06:09 \r\n";
  std::string log = LogText(0, 3);
  EXPECT_EQ(WithoutTimeStamps(log), want);
  EXPECT_EQ(bus.Receive().UnreadCount(), 3);
}

TEST_F(Rs485Test, RawModeLogsHexOrCharactersWithoutLineBreaks) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  connection.Options().passThrough = true;
  connection.Options().hexDisplay = true;
  pty.Write({0x41, 0x42});
  EXPECT_EQ(LogText(6), "41 42 ");
  connection.Options().hexDisplay = false;
  pty.Write({0x41, 0x42});
  EXPECT_EQ(LogText(2), "AB");
  EXPECT_EQ(bus.Receive().UnreadCount(), 0);
}

TEST_F(Rs485Test, ReleaseEndsTheLoopAndLaterBytesAreNotLogged) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  EXPECT_TRUE(connection.Release("485"));
  EXPECT_EQ(bus.Connected.load(), 0u);
  pty.Write({0xA5, 0x05, 0x00, 0x00, 0xAA});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(bus.Log().TakeAll(), "");
  bus.SendFrame(CanFrame::Make(1, 0, {1}));
  EXPECT_EQ(bus.Log().TakeAll(), "");  // not connected: nothing sent, nothing logged
}

TEST_F(Rs485Test, ASecondConnectWhileConnectedIsRefusedAndTheLinkKeepsWorking) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  EXPECT_EQ(Connect(pty.secondary), kConnectRefused);
  EXPECT_EQ(boxes, (std::vector<std::string>{pty.secondary}));
  EXPECT_EQ(bus.Connected.load(), 1u);
  pty.Write({0xA5, 0x05, 0x00, 0x00, 0xAA});
  EXPECT_EQ(WithoutTimeStamps(LogText(0, 1)), "<R> 00 05:\r\n");
}

// The peer goes away: the wait reports it, the thread ends and says why; the
// connection stays for the window to release.
TEST_F(Rs485Test, AVanishedPeerIsReportedAndTheThreadEnds) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  pty.Close();
  std::string cause;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (cause.empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    cause = bus.TakeLinkLoss();
  }
  EXPECT_TRUE(cause.ends_with("(POLLHUP)") || cause.ends_with("(EIO)")) << cause;
  EXPECT_EQ(bus.Connected.load(), 1u);
  EXPECT_EQ(bus.Log().TakeAll(), "");
  EXPECT_TRUE(connection.Release("485"));
}

// Released while the thread sleeps in its wait (how soon is measured in
// bench/receive): the thread ends and the port is closed.
TEST_F(Rs485Test, ReleaseEndsABlockedWait) {
  ASSERT_EQ(Connect(pty.secondary), kConnectOk);
  EXPECT_TRUE(connection.Release("485"));
  EXPECT_EQ(bus.Connected.load(), 0u);
}

// 10,000 numbered frames written in one go while the thread sleeps: every one
// is logged, in order, and the ring reader gets them in order; should it fall
// behind by a whole ring, what the ring dropped is counted, never lost silently.
TEST_F(Rs485Test, ABurstIsTakenWholeAndInOrder) {
  constexpr int kFrames = 10000;
  ASSERT_EQ(Connect(pty.secondary, 921600), kConnectOk);
  std::thread peer([this] {
    Bytes burst;
    std::array<uint8_t, kSerialFrameSendBuffer> one;
    for (int n = 0; n < kFrames; ++n) {
      const size_t size = BuildSerialFrame(CanFrame::Make(0x05, 0, {uint8_t(n), uint8_t(n >> 8)}), one);
      burst.insert(burst.end(), one.begin(), one.begin() + size);
    }
    for (size_t at = 0; at < burst.size();) {
      const ssize_t n = write(pty.primary, burst.data() + at, burst.size() - at);
      if (n > 0) at += size_t(n);
      pollfd p{pty.primary, POLLOUT, 0};
      if (n <= 0) poll(&p, 1, 100);
    }
  });
  int taken = 0, last = -1;
  FrameRecord frame;
  while (last < kFrames - 1 && bus.Receive().WaitForUnread(std::chrono::seconds(60))) {
    while (bus.Receive().TakeOldest(frame)) {
      const int n = frame.data[0] | frame.data[1] << 8;
      ASSERT_GT(n, last);
      last = n;
      ++taken;
    }
  }
  peer.join();
  EXPECT_EQ(last, kFrames - 1);
  EXPECT_EQ(taken + int(bus.Receive().DroppedCount()), kFrames);
  const std::string log = LogText(0, kFrames);
  int logged = 0;
  for (size_t at = log.find("<R> 00 05:"); at != std::string::npos; at = log.find("<R> 00 05:", at + 1), ++logged) {
    const unsigned n = std::stoul(log.substr(at + 10, 2), nullptr, 16) | std::stoul(log.substr(at + 13, 2), nullptr, 16)
                                                                             << 8;
    ASSERT_EQ(n, unsigned(logged));
  }
  EXPECT_EQ(logged, kFrames);
}

// Two threads send at once while the peer reads slowly, so the output queue
// fills and writes take only part of a frame: still every frame reaches the
// peer whole, its checksum right, each sender's frames in their order.
TEST_F(Rs485Test, FramesOfTwoSendersNeverInterleave) {
  constexpr int kPerSender = 3000, kData = 60;
  ASSERT_EQ(Connect(pty.secondary, 921600), kConnectOk);
  std::atomic<bool> sending{true};
  auto sender = [&](uint8_t id) {
    CanFrame frame = CanFrame::Make(id, 0, {});
    frame.length = kData;
    for (int n = 0; n < kPerSender; ++n) {
      std::fill(frame.data.begin(), frame.data.begin() + kData, id);
      frame.data[0] = uint8_t(n);
      frame.data[1] = uint8_t(n >> 8);
      bus.SendFrame(frame);
    }
  };
  std::vector<uint8_t> stream;
  std::thread peer([&] {
    // Small reads keep the reader behind the two writers.
    uint8_t buf[16];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((sending || stream.size() < size_t(2 * kPerSender * (kData + kSerialFrameOverhead))) &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd p{pty.primary, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = read(pty.primary, buf, sizeof buf);
      if (n > 0) stream.insert(stream.end(), buf, buf + n);
    }
  });
  std::thread first(sender, uint8_t(1)), second(sender, uint8_t(2));
  first.join();
  second.join();
  sending = false;
  peer.join();
  EXPECT_EQ(bus.SendFailures(), 0u) << "every write went out whole";
  int next[3] = {0, 0, 0};
  size_t at = 0, frames = 0;
  while (at + kSerialFrameOverhead <= stream.size()) {
    ASSERT_EQ(stream[at], kSerialFrameStart) << "frame " << frames << " at byte " << at;
    const size_t length = stream[at + 3];
    ASSERT_EQ(length, size_t(kData)) << "frame " << frames;
    ASSERT_LE(at + length + kSerialFrameOverhead, stream.size());
    ASSERT_EQ(stream[at + 4 + length], SerialFrameChecksum(&stream[at], 4 + length)) << "frame " << frames;
    const uint8_t id = stream[at + 1];
    ASSERT_TRUE(id == 1 || id == 2);
    EXPECT_EQ(stream[at + 4] | stream[at + 5] << 8, next[id]++) << "sender " << int(id) << "'s frames in order";
    at += length + kSerialFrameOverhead;
    ++frames;
  }
  EXPECT_EQ(at, stream.size());
  EXPECT_EQ(next[1], kPerSender);
  EXPECT_EQ(next[2], kPerSender);
}

}  // namespace
}  // namespace vornix
