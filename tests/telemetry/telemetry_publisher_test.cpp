/*
 * Runs the telemetry publisher against real loopback sockets and checks the datagrams that arrive.
 * A UdpReceiver on a free port plays the viewer; the publisher is opened, given single records or
 * a whole batch, and the result is decoded as MessagePack or compared byte for byte. For batches
 * the expected records are copied before Send, which empties the batch. Some tests pass their own
 * socket factory, to get hold of the descriptor, change its options or provide no socket.
 */
#include "telemetry/telemetry_publisher.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tests/support/udp_receiver.h"
#include "transport/clock.h"

namespace vornix {
namespace {

TEST(TelemetryPublisher, SendsToLoopbackPort9870ByDefault) {
  const TelemetryPublisher publisher;
  EXPECT_EQ(ntohs(publisher.Destination().sin_port), 9870);
  char address[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &publisher.Destination().sin_addr, address, sizeof address);
  EXPECT_STREQ(address, "127.0.0.1");
}

// PlotJuggler decodes each datagram with nlohmann-json and flattens the maps
// into series named by their path.
TEST(TelemetryPublisher, PlotJugglerSeesTheRecordAsNamedSeries) {
  UdpReceiver plotJuggler;
  ASSERT_NE(plotJuggler.Port(), 0);
  TelemetryPublisher publisher(plotJuggler.Port());
  publisher.Open();
  const TelemetryValue values[] = {{"P", 2048}, {"V", -3}, {"I", 12}, {"F", 0}, {"status", 1}};
  // Read on both sides of Publish, in milliseconds, so the record's own time must lie between the
  // two.
  const double before = double(elapsed_us()) / 1000.0;
  publisher.Publish(RecordKind::Info, 17, values);
  const double after = double(elapsed_us()) / 1000.0;
  const auto datagram = plotJuggler.Receive();
  ASSERT_TRUE(datagram);
  // flatten() turns the nested maps into paths: P inside info17 becomes /info17/P.
  const nlohmann::json series = nlohmann::json::from_msgpack(*datagram).flatten();
  // The five values given, plus the gap and time that the record adds.
  EXPECT_EQ(series.size(), 7u);
  EXPECT_EQ(series["/info17/P"], 2048.0);
  EXPECT_TRUE(series["/info17/P"].is_number_float()) << "every number is a float, also 2048";
  EXPECT_EQ(series["/info17/V"], -3.0);
  EXPECT_EQ(series["/info17/I"], 12.0);
  EXPECT_EQ(series["/info17/F"], 0.0);
  EXPECT_EQ(series["/info17/status"], 1.0);
  EXPECT_EQ(series["/info17/gap"], 0.0);
  EXPECT_GE(series["/info17/time"].get<double>(), before);
  EXPECT_LE(series["/info17/time"].get<double>(), after);
}

TEST(TelemetryPublisher, NobodyListeningIsNoError) {
  // A receiver opened and destroyed again leaves a port number on which nothing listens.
  UdpReceiver* gone = new UdpReceiver;
  const uint16_t port = gone->Port();
  delete gone;
  TelemetryPublisher publisher(port);
  publisher.Open();
  testing::internal::CaptureStderr();
  const TelemetryValue values[] = {{"TP", 1}};
  // Repeated because a connected UDP socket learns of a closed port late: the first send can
  // succeed and a later call return the error.
  for (int i = 0; i < 3; ++i) publisher.Publish(RecordKind::Cmd, 1, values);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(publisher.HasSocket());
}

// The socket is bound to the loopback address and connected to the
// receiver: a datagram from any other sender never reaches it, and its
// receive queue cannot be filled from outside.
TEST(TelemetryPublisher, SocketTakesNothingFromAnyoneButItsReceiver) {
  UdpReceiver plotJuggler;
  int fd = -1;
  // The factory keeps a copy of the descriptor, so the test can question the very socket the
  // publisher uses.
  TelemetryPublisher publisher(plotJuggler.Port(), [&] { return fd = TelemetryPublisher::OpenUdpSocket(); });
  publisher.Open();
  ASSERT_GE(fd, 0);
  sockaddr_in local{}, peer{};
  socklen_t size = sizeof local;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size), 0);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_NE(local.sin_port, 0) << "bound before its first send";
  // The call above wrote the address length into size, so it is set afresh for the next one.
  size = sizeof peer;
  ASSERT_EQ(getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size), 0);
  EXPECT_EQ(ntohs(peer.sin_port), plotJuggler.Port());

  const int from = socket(AF_INET, SOCK_DGRAM, 0);  // another sender on this machine
  ASSERT_GE(from, 0);
  // This sender is not connected, so the kernel does not report the refusals to it and sendto
  // still returns 1.
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(sendto(from, "x", 1, 0, reinterpret_cast<const sockaddr*>(&local), sizeof local), 1);
  close(from);
  char byte;
  // Without MSG_DONTWAIT an empty queue, which is the expected case, would block the test.
  EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), -1) << "nothing queued for the publisher";
  const TelemetryValue values[] = {{"TP", 1}};
  publisher.Publish(RecordKind::Cmd, 1, values);
  EXPECT_TRUE(plotJuggler.Receive()) << "it still sends";
}

// A batch as a receive handling makes it: runs of records of one size (one
// servo ID length, one kind), a run longer than one send may carry, and
// records whose sizes change from one to the next.
TelemetryBatch MixedBatch() {
  TelemetryBatch batch;
  const TelemetryValue status[] = {{"P", 2048}, {"V", -3}, {"I", 12}, {"F", 0}, {"status", 1}};
  const TelemetryValue echo[] = {{"TP", 1}, {"TV", 2}, {"TI", 3}};
  // The IDs run 1, 2, 3, 1 and so on, one digit each, so these hundred records have one size.
  for (int i = 0; i < 100; ++i) batch.Add(RecordKind::Info, 1 + i % 3, status);
  // Each further digit in the ID adds a byte to the record: the size changes from 9 to 10, from 11
  // to 100 and from 100 to 7.
  for (int servo : {9, 10, 11, 100, 7, 7}) batch.Add(RecordKind::Info, servo, status);
  // A single record of the other kind, with fewer values, between two info records of servo 7.
  batch.Add(RecordKind::Cmd, 7, echo);
  batch.Add(RecordKind::Info, 7, status);
  return batch;
}

std::vector<std::vector<uint8_t>> RecordsOf(const TelemetryBatch& batch) {
  // Copies of the bytes, which outlast the emptying of the batch by Send.
  std::vector<std::vector<uint8_t>> records;
  for (size_t i = 0; i < batch.Count(); ++i) records.emplace_back(batch.Record(i).begin(), batch.Record(i).end());
  return records;
}

std::vector<std::vector<uint8_t>> ReceiveAll(UdpReceiver& receiver, size_t expected) {
  std::vector<std::vector<uint8_t>> datagrams;
  // A lost datagram ends the loop at the receiver's timeout; the caller then sees a list that is
  // too short.
  while (datagrams.size() < expected) {
    auto datagram = receiver.Receive();
    if (!datagram) break;
    datagrams.push_back(std::move(*datagram));
  }
  // The short wait catches duplicates or a run that arrived in more pieces than it has records.
  EXPECT_FALSE(receiver.Receive(50)) << "no datagram beyond the records";
  return datagrams;
}

TEST(TelemetryPublisher, BatchLeavesAsOneDatagramPerRecordInOrder) {
  UdpReceiver plotJuggler;
  TelemetryPublisher publisher(plotJuggler.Port());
  publisher.Open();
  if (!publisher.SendsRuns()) std::printf("this kernel does not cut UDP sends: one send per record\n");
  TelemetryBatch batch = MixedBatch();
  const auto records = RecordsOf(batch);
  // MixedBatch adds 100 + 6 + 1 + 1 records.
  ASSERT_EQ(records.size(), 108u);  // well within a receive buffer's default room (about 240 of these)
  publisher.Send(batch);
  EXPECT_EQ(batch.Count(), 0u) << "emptied";
  const auto datagrams = ReceiveAll(plotJuggler, records.size());
  EXPECT_EQ(datagrams, records);
  // Record 4 was added with servo 1 + 4 % 3 = 2. Record 106 comes after the hundred and the six,
  // so it is the cmd record.
  EXPECT_EQ(nlohmann::json::from_msgpack(datagrams[4]).begin().key(), "info2");
  EXPECT_EQ(nlohmann::json::from_msgpack(datagrams[106]).begin().key(), "cmd7");

  batch.Add(RecordKind::Info, 3, std::span<const TelemetryValue>{});  // the room kept, the old records gone
  publisher.Send(batch);
  const auto again = ReceiveAll(plotJuggler, 1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(nlohmann::json::from_msgpack(again[0]).begin().key(), "info3");
}

// A socket whose sends the kernel will not cut (no UDP checksum): the run
// that was refused and every one after it leave one datagram at a time.
TEST(TelemetryPublisher, SendsOneByOneWhereTheKernelWillNotCut) {
  UdpReceiver plotJuggler;
  TelemetryPublisher publisher(plotJuggler.Port(), [] {
    const int fd = TelemetryPublisher::OpenUdpSocket();
    const int on = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_NO_CHECK, &on, sizeof on);
    return fd;
  });
  publisher.Open();
  // The publisher must start out sending runs, or the change to single sends could not be
  // observed.
  if (!publisher.SendsRuns()) GTEST_SKIP() << "this kernel does not cut UDP sends at all";
  // The first round meets the refusal halfway through its work; the second begins with runs
  // already given up. Both must deliver the same records in order.
  for (int round = 0; round < 2; ++round) {
    TelemetryBatch batch = MixedBatch();
    const auto records = RecordsOf(batch);
    publisher.Send(batch);
    EXPECT_FALSE(publisher.SendsRuns());
    EXPECT_EQ(ReceiveAll(plotJuggler, records.size()), records) << "round " << round;
  }
}

TEST(TelemetryPublisher, BatchToNobodyOrWithoutSocketIsNoError) {
  UdpReceiver* gone = new UdpReceiver;
  const uint16_t port = gone->Port();
  delete gone;
  TelemetryPublisher nobody(port);
  TelemetryPublisher noSocket(port, [] { return -1; });
  testing::internal::CaptureStderr();
  nobody.Open();
  // Kernels differ here, so the later check compares with this reading and not with a fixed
  // answer.
  const bool cuts = nobody.SendsRuns();
  for (int i = 0; i < 3; ++i) {
    TelemetryBatch batch = MixedBatch();
    nobody.Send(batch);
    // Records that nobody received are dropped, not kept for another try.
    EXPECT_EQ(batch.Count(), 0u);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(nobody.SendsRuns(), cuts) << "a send nobody took is no refusal to cut";
  TelemetryBatch batch = MixedBatch();
  // Open was not called on this one and its factory yields -1, so Send has no socket and must
  // empty the batch all the same.
  noSocket.Send(batch);
  EXPECT_EQ(batch.Count(), 0u);
}

TEST(TelemetryPublisher, NoSocketIsReportedOnStandardErrorAndNothingIsSent) {
  UdpReceiver plotJuggler;
  TelemetryPublisher publisher(plotJuggler.Port(), [] { return -1; });
  // Capturing starts before Open, which writes the message.
  testing::internal::CaptureStderr();
  publisher.Open();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create socket!\n");
  EXPECT_FALSE(publisher.HasSocket());
  const TelemetryValue values[] = {{"TP", 1}};
  publisher.Publish(RecordKind::Cmd, 1, values);
  // A short wait, since silence is the expected result and the default timeout would hold the test
  // for 30 seconds.
  EXPECT_FALSE(plotJuggler.Receive(50));
}

}  // namespace
}  // namespace vornix
