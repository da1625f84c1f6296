#pragma once
// The tool's transport connected through an adapter kind ("PCAN" unless told)
// to a simulated bench, with no window: what the servo operations run on.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "tests/support/shared_bench.h"
#include "transport/connection.h"
#include "transport/frame_bus.h"
#include "transport/op_clock.h"

namespace vornix {

// The "<S>" lines logged since the last call, without their time stamps.
inline QStringList TakeSentLines(FrameBus& bus) {
  QStringList sent;
  for (const QString& line : QString::fromStdString(bus.Log().TakeAll()).split(QStringLiteral("\r\n"))) {
    const qsizetype at = line.indexOf(QStringLiteral("<S> "));
    if (at >= 0) sent << line.mid(at + 4);
  }
  return sent;
}

struct BenchConnection {
  // `benchFile` in the bench file's own words; empty: servos 1, 2 and 3.
  explicit BenchConnection(const std::string& benchFile = {}, bool canFd = false, std::string adapterKind = "PCAN")
      : kind(std::move(adapterKind)), bench(benchFile), connection(bus, Libraries()) {
    connection.Options().canFd = canFd;
    const Connection::Outcome outcome = connection.Connect(kind, ConnectRequest{});
    EXPECT_EQ(outcome.code, kConnectOk) << kind;
    bus.Log().TakeAll();
  }
  ~BenchConnection() { connection.Release(kind); }

  QStringList SentLines() { return TakeSentLines(bus); }

  std::string kind;
  FrameBus bus;
  SharedBench bench;
  OpClock clock;
  Connection connection;

 private:
  AdapterLibraries Libraries() {
    AdapterRoutes routes;
    routes[kind].channel = "bench";
    return OpenAdapterLibraries(routes, bench);
  }
};

}  // namespace vornix
