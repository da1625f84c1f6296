// Frames of the bench servos through the receive dispatcher: identity replies
// fill the servo list as they arrive, and a status stream becomes PlotJuggler
// series, read with an independent MessagePack decoder as PlotJuggler reads them.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <nlohmann/json.hpp>

#include "servo/commands.h"
#include "tests/support/bench_window.h"
#include "tests/support/udp_receiver.h"

namespace vornix {
namespace {

using namespace main_ids;

// Runs the window's event loop, as the user's session does, until `done`
// (with a generous limit for a loaded machine).
void RunWindowUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 60000) QTest::qWait(1);
}

TEST(BenchTelemetry, IdentityRepliesListTheServoAsTheyArrive) {
  BenchWindow bench;
  bench.Connect();
  bench.bus.SendFrame(DeviceInfoQuery(3));
  RunWindowUntil([&] { return !bench.ListedServos().isEmpty(); });
  EXPECT_EQ(bench.ListedServos(), QStringList{"3"});
  EXPECT_EQ(bench.window->Members().selectedServoId, 3) << "the first listing selects the servo";
  EXPECT_TRUE(bench.Controls().Text(1017).contains("bench servo 3"));
}

TEST(BenchTelemetry, StreamingServoShowsUpAsPlotJugglerSeries) {
  UdpReceiver plotJuggler;
  BenchWindow bench;
  bench.telemetryPort = plotJuggler.Port();
  bench.Connect();
  bench.Controls().SetText(kServoId, "2");
  bench.window->SendMotion(MotionDirection::Forward);
  bench.window->ToggleAnglePrint();
  std::vector<double> positions;
  auto take = [&](int timeoutMs) {
    while (auto datagram = plotJuggler.Receive(timeoutMs)) {
      const nlohmann::json series = nlohmann::json::from_msgpack(*datagram).flatten();
      ASSERT_TRUE(series.contains("/info2/P")) << series.dump();
      for (const char* name : {"/info2/V", "/info2/I", "/info2/F", "/info2/time"})
        EXPECT_TRUE(series.contains(name)) << name << " in " << series.dump();
      EXPECT_FALSE(series.contains("/info1/P")) << "only the selected servo streams";
      positions.push_back(series["/info2/P"].get<double>());
    }
  };
  RunWindowUntil([&] {
    take(0);
    return positions.size() > 100;
  });
  bench.window->ToggleAnglePrint();
  bench.window->SendMotion(MotionDirection::Stopped);
  take(50);
  // About 1,000 status frames a second (the test socket keeps a few hundred of them).
  ASSERT_GT(positions.size(), 100u);
  int forwardSteps = 0;
  for (size_t i = 1; i < positions.size(); ++i) {
    EXPECT_GE(positions[i], 0.0);
    EXPECT_LE(positions[i], 4095.0);
    forwardSteps += positions[i] > positions[i - 1] || positions[i] < positions[i - 1] - 2048;
  }
  EXPECT_GT(forwardSteps, int(positions.size()) / 2) << "turning forward, the position counts up";
}

}  // namespace
}  // namespace vornix
