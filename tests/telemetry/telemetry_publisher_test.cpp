#include "telemetry/telemetry_publisher.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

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
  const double before = double(elapsed_us()) / 1000.0;
  publisher.Publish(RecordKind::Info, 17, values);
  const double after = double(elapsed_us()) / 1000.0;
  const auto datagram = plotJuggler.Receive();
  ASSERT_TRUE(datagram);
  const nlohmann::json series = nlohmann::json::from_msgpack(*datagram).flatten();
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
  UdpReceiver* gone = new UdpReceiver;
  const uint16_t port = gone->Port();
  delete gone;
  TelemetryPublisher publisher(port);
  publisher.Open();
  testing::internal::CaptureStderr();
  const TelemetryValue values[] = {{"TP", 1}};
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
  TelemetryPublisher publisher(plotJuggler.Port(), [&] { return fd = TelemetryPublisher::OpenUdpSocket(); });
  publisher.Open();
  ASSERT_GE(fd, 0);
  sockaddr_in local{}, peer{};
  socklen_t size = sizeof local;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size), 0);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_NE(local.sin_port, 0) << "bound before its first send";
  size = sizeof peer;
  ASSERT_EQ(getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size), 0);
  EXPECT_EQ(ntohs(peer.sin_port), plotJuggler.Port());

  const int from = socket(AF_INET, SOCK_DGRAM, 0);  // another sender on this machine
  ASSERT_GE(from, 0);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(sendto(from, "x", 1, 0, reinterpret_cast<const sockaddr*>(&local), sizeof local), 1);
  close(from);
  char byte;
  EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), -1) << "nothing queued for the publisher";
  const TelemetryValue values[] = {{"TP", 1}};
  publisher.Publish(RecordKind::Cmd, 1, values);
  EXPECT_TRUE(plotJuggler.Receive()) << "it still sends";
}

TEST(TelemetryPublisher, NoSocketIsReportedOnStandardErrorAndNothingIsSent) {
  UdpReceiver plotJuggler;
  TelemetryPublisher publisher(plotJuggler.Port(), [] { return -1; });
  testing::internal::CaptureStderr();
  publisher.Open();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create socket!\n");
  EXPECT_FALSE(publisher.HasSocket());
  const TelemetryValue values[] = {{"TP", 1}};
  publisher.Publish(RecordKind::Cmd, 1, values);
  EXPECT_FALSE(plotJuggler.Receive(50));
}

}  // namespace
}  // namespace vornix
