// vornix-servo-bench: the simulated servo bench as a program of its own,
// serving an RS-485 link (a pseudo-terminal or a real converter) or a
// SocketCAN interface until it is interrupted.

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/bench_config.h"
#include "sim/simulated_bus.h"
#include "sim/standalone/serial_bench_loop.h"
#include "sim/standalone/serial_link.h"
#include "sim/standalone/socketcan_bench_loop.h"

namespace {

std::atomic<bool> stopRequested{false};

// Setting the flag is all that happens in signal context; the serving loop is handed the same
// flag, and main closes the serial link after the loop returns.
void RequestStop(int) { stopRequested.store(true); }

void InstallStopHandlers() {
  // The flags stay zero, without SA_RESTART, so a blocking wait can end with EINTR instead of
  // being resumed.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Writing to a pipe or socket whose peer has gone would otherwise end the process; now the write
  // fails with EPIPE.
  signal(SIGPIPE, SIG_IGN);
}

constexpr const char* kUsage =
    "usage: vornix-servo-bench (--pty | --serial PATH [--baud N] | --socketcan IFACE) [--config FILE]\n"
    "  --pty              create a pseudo-terminal; its path is the first line printed\n"
    "  --serial PATH      serve a real RS-485 converter (default 115200 baud)\n"
    "  --socketcan IFACE  serve a SocketCAN interface (CAN FD when it takes it)\n"
    "  --config FILE      bench file (servos, faults, rates); default: servos 1, 2 and 3\n"
    "Runs until interrupted (Ctrl+C or SIGTERM).\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "vornix-servo-bench: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornix::sim;
  std::string mode, target, configPath;
  unsigned baud = 115200;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read a value as an option.
    // At the end of the list it returns null, and the option then fails with the usage text.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--pty") {
      mode = arg;
    } else if (arg == "--serial" || arg == "--socketcan") {
      mode = arg;
      const char* v = value();
      if (!v) return Fail(arg + " needs a value\n" + kUsage);
      target = v;
    } else if (arg == "--config") {
      const char* v = value();
      if (!v) return Fail("--config needs a file\n" + std::string(kUsage));
      configPath = v;
    } else if (arg == "--baud") {
      const char* v = value();
      // atoi gives 0 for text without a leading number, so one test catches that as well as zero
      // and negative rates.
      if (!v || std::atoi(v) <= 0) return Fail("--baud needs a rate\n" + std::string(kUsage));
      baud = unsigned(std::atoi(v));
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      return Fail("unknown argument " + arg + "\n" + kUsage);
    }
  }
  if (mode.empty()) return Fail(std::string("choose a link\n") + kUsage);

  BenchConfig config;
  std::string error;
  // The configuration is read before a link is opened, so a bad file ends the program with status
  // 2 and no path printed.
  if (!LoadBenchConfig(configPath, config, error)) return Fail(error);
  InstallStopHandlers();

  if (mode == "--socketcan") {
    if (!ServeSocketCan(target, config, stopRequested, error)) return Fail(error);
    return 0;
  }
  SerialLink link;
  if (mode == "--pty" ? !OpenPseudoTerminal(link, error) : !OpenSerialPort(target, baud, link, error))
    return Fail(error);
  std::printf("%s\n", link.path.c_str());
  // A piped stdout is fully buffered, so without the flush a script waiting for the path would not
  // see it while the bench runs. The readable line goes to stderr to leave the path alone on
  // stdout.
  std::fflush(stdout);
  std::fprintf(stderr, "vornix-servo-bench: %zu servos on %s; Ctrl+C stops\n", config.servos.size(), link.path.c_str());

  SimulatedBus bus(config);
  LinkConfig serial;
  serial.kind = LinkKind::kSerial;
  serial.nominalBitrate = mode == "--pty" ? 1000000 : baud;
  bus.Open(serial);
  ServeSerial(link.fd, bus, stopRequested);
  CloseSerialLink(link);
  return 0;
}
