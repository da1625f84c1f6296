// The serial port's epoll wait returns what the poll it stands in for
// returns, step by step, on a pseudo-terminal pair: for bytes, for the
// wake-up signal, for a time-out and for a peer that hung up.
#include "transport/serial_port_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/transport/pty_pair.h"
#include "transport/serial_port.h"

namespace vornix {
namespace {

using namespace std::chrono;

constexpr microseconds kShort = milliseconds(20);  // for a wait that is to time out
constexpr microseconds kLong = seconds(30);        // for a wait that is to end early

// A port open on the secondary side, waited on by the epoll wait or, for
// comparison, by WaitReadable itself.
struct WaitedPort {
  PtyPair pty;
  SerialPort port;
  WakeSignal wake;
  SerialPortWait epoll;
  const bool watched;
  std::thread peer;  // a write during a wait

  explicit WaitedPort(bool watchedByEpoll) : watched(watchedByEpoll) {
    if (!pty.secondary.empty() && port.Open(pty.secondary) && port.Configure(115200)) epoll.Watch(port.Descriptor());
  }
  ~WaitedPort() {
    if (peer.joinable()) peer.join();
    epoll.Stop();
  }
  bool Ready() const { return port.IsOpen(); }
  const char* How() const { return watched ? "epoll" : "poll"; }

  WaitOutcome Wait(microseconds timeout, std::string& cause, const WakeSignal* signal = nullptr) {
    const WakeSignal& w = signal ? *signal : wake;
    const WaitOutcome outcome =
        watched ? epoll.Wait(port.Descriptor(), w, timeout, cause) : WaitReadable(port.Descriptor(), w, timeout, cause);
    if (peer.joinable()) peer.join();
    return outcome;
  }
  WaitOutcome Wait(microseconds timeout) {
    std::string cause;
    return Wait(timeout, cause);
  }
  // Reads until a read leaves the port empty, as the link does before it waits.
  size_t Drain() {
    size_t total = 0;
    uint8_t bytes[200];
    for (size_t got = 1; got > 0; total += got) got = port.Read(bytes, sizeof bytes);
    return total;
  }
};

TEST(SerialPortWait, BytesTheWakeSignalAndTheTimeOutEndTheWaitAsThePollDoes) {
  struct Step {
    const char* what;
    std::function<void(WaitedPort&)> before;
    microseconds timeout;
    WaitOutcome outcome;
    size_t bytesAfter;  // what reads until empty then find
  };
  const Step steps[] = {
      {"nothing came", [](WaitedPort&) {}, kShort, WaitOutcome::kTimedOut, 0},
      {"bytes came before the wait",
       [](WaitedPort& p) {
         p.pty.Write({1, 2, 3});
       },
       kLong, WaitOutcome::kReady, 3},
      {"read until empty: nothing more", [](WaitedPort&) {}, kShort, WaitOutcome::kTimedOut, 0},
      {"two writes before the wait", [](WaitedPort& p) { p.pty.Write({1}), p.pty.Write({2}); }, kLong,
       WaitOutcome::kReady, 2},
      {"bytes come during the wait",
       [](WaitedPort& p) {
         p.peer = std::thread([&p] {
           std::this_thread::sleep_for(milliseconds(30));
           p.pty.Write({4, 5});
         });
       },
       kLong, WaitOutcome::kReady, 2},
      {"the signal raised", [](WaitedPort& p) { p.wake.Raise(); }, kLong, WaitOutcome::kWoken, 0},
      {"it stays raised until cleared", [](WaitedPort&) {}, kLong, WaitOutcome::kWoken, 0},
      // The read after a wake-up finds the bytes that came with it.
      {"raised with bytes waiting", [](WaitedPort& p) { p.pty.Write({6}); }, kLong, WaitOutcome::kWoken, 1},
      {"cleared", [](WaitedPort& p) { p.wake.Clear(); }, kShort, WaitOutcome::kTimedOut, 0},
  };
  for (bool watched : {true, false}) {
    WaitedPort p(watched);
    ASSERT_TRUE(p.Ready()) << "no pseudo-terminal";
    for (const Step& step : steps) {
      step.before(p);
      const steady_clock::time_point start = steady_clock::now();
      EXPECT_EQ(p.Wait(step.timeout), step.outcome) << step.what << " (" << p.How() << ")";
      // Never before the time given.
      if (step.outcome == WaitOutcome::kTimedOut)
        EXPECT_GE(steady_clock::now() - start, step.timeout) << step.what << " (" << p.How() << ")";
      // Bytes written during a wait may come in two reads.
      size_t got = p.Drain();
      for (auto end = steady_clock::now() + seconds(30); got < step.bytesAfter && steady_clock::now() < end;)
        if (p.Wait(kLong) == WaitOutcome::kReady) got += p.Drain();
      EXPECT_EQ(got, step.bytesAfter) << step.what << " (" << p.How() << ")";
    }
  }
}

// The peer goes away (a pseudo-terminal drops what it had not delivered):
// from then on every wait reports the lost link, in the poll's words.
TEST(SerialPortWait, AHangUpIsALostLinkOnEveryWait) {
  for (bool watched : {true, false}) {
    WaitedPort p(watched);
    ASSERT_TRUE(p.Ready()) << "no pseudo-terminal";
    EXPECT_EQ(p.Wait(kShort), WaitOutcome::kTimedOut) << p.How();
    p.pty.Close();
    for (int i = 0; i < 3; ++i) {
      std::string cause;
      EXPECT_EQ(p.Wait(kLong, cause), WaitOutcome::kLinkLost) << p.How();
      EXPECT_TRUE(cause.ends_with("(POLLHUP)")) << p.How() << ": " << cause;
    }
  }
}

// A wait with another signal listens to that one only.
TEST(SerialPortWait, AnotherWakeSignalTakesThePlaceOfTheFirst) {
  WaitedPort p(true);
  ASSERT_TRUE(p.Ready()) << "no pseudo-terminal";
  WakeSignal other;
  std::string cause;
  EXPECT_EQ(p.Wait(kShort, cause), WaitOutcome::kTimedOut);
  p.wake.Raise();
  EXPECT_EQ(p.Wait(kShort, cause, &other), WaitOutcome::kTimedOut);
  other.Raise();
  EXPECT_EQ(p.Wait(kLong, cause, &other), WaitOutcome::kWoken);
  EXPECT_EQ(p.Wait(kLong, cause), WaitOutcome::kWoken);
}

}  // namespace
}  // namespace vornix
