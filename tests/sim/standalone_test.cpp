// vornix-servo-bench as a separate process, over a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/can.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "sim/serial_frame_codec.h"
#include "sim/standalone/socketcan_bench_loop.h"

namespace vornix::sim {
namespace {

using Clock = std::chrono::steady_clock;

// The program with its standard output and error on pipes.
struct BenchProcess {
  // If a pipe or the fork fails, pid stays at or becomes -1, which a test can check before going
  // on. The parent closes its copies of the write ends; while they were open, a read would not see
  // the end of the output when the program exits.
  explicit BenchProcess(std::vector<std::string> args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      // The pointers lead into the strings of args, which live until execv replaces the process;
      // the list has to end in a null pointer.
      std::vector<char*> argv{const_cast<char*>(VORNIX_SERVO_BENCH)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached when execv fails. _exit leaves without running the exit handlers or flushing the
      // buffers copied from the test process.
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    stdoutFd = out[0];
    stderrFd = err[0];
  }
  ~BenchProcess() {
    // A process already reaped must not be signalled, since its number may belong to another by
    // then. Otherwise kill and wait, so that no zombie is left.
    if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (stdoutFd >= 0) close(stdoutFd);
    if (stderrFd >= 0) close(stderrFd);
  }
  // Reads one byte at a time so that nothing after the newline is taken from the pipe. At the end
  // of the output or the deadline it returns what it has, possibly an empty string.
  std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char c;
    while (Clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }
  // The exit status, or -1 when it did not end within the time.
  int WaitExit(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (Clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        // A death by signal is reported as 128 plus its number, so an unhandled SIGINT would give
        // 130 and not the 0 expected of an orderly stop.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  pid_t pid = -1;
  int stdoutFd = -1, stderrFd = -1;
  bool exited = false;
};

TEST(ServoBenchProgram, AnswersDeviceInfoQueryOverAPtyAndStopsOnInterrupt) {
  BenchProcess bench({"--pty"});
  ASSERT_GT(bench.pid, 0);
  const std::string path = bench.ReadLine(bench.stdoutFd, 60000);
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << "first line: " << path;

  // O_NOCTTY keeps the terminal from becoming the test's controlling one.
  const int port = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(port, 0);
  termios tio{};
  tcgetattr(port, &tio);
  // Without raw mode the terminal would hold input back until a newline and alter or echo some of
  // the bytes.
  cfmakeraw(&tio);
  tcsetattr(port, TCSANOW, &tio);
  const std::vector<uint8_t> query = EncodeSerialFrame(CanFrame::Make(0x01, kStandardFormat, {0xF0}));
  // The last byte is the low byte of the sum of the five before it: A5 + 01 + 00 + 01 + F0 = 197,
  // so 97.
  ASSERT_EQ(query, (std::vector<uint8_t>{0xA5, 0x01, 0x00, 0x01, 0xF0, 0x97}));
  ASSERT_EQ(write(port, query.data(), query.size()), ssize_t(query.size()));

  SerialFrameDecoder decoder;
  std::string text;
  bool last = false;
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (!last && Clock::now() < deadline) {
    pollfd p{port, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    uint8_t bytes[256];
    const ssize_t got = read(port, bytes, sizeof bytes);
    if (got > 0) decoder.Feed(bytes, size_t(got));
    CanFrame f;
    // One read may bring several frames or part of one, so every complete frame is taken before
    // polling again.
    while (decoder.Take(f)) {
      ASSERT_EQ(f.Identifier(), 1u);
      ASSERT_EQ(f.data[0], 0xF0);
      // Skips the opcode and the segment byte, leaving the text.
      text.append(f.data.begin() + 2, f.data.begin() + f.length);
      last = (f.data[1] & 0x80) != 0;
    }
  }
  close(port);
  EXPECT_TRUE(last);
  // Going through c_str() cuts the text at the first zero and so drops the padding: 20 characters
  // travel in four segments of six.
  EXPECT_EQ(std::string(text.c_str()), "V1.0.2 bench servo 1");

  kill(bench.pid, SIGINT);
  EXPECT_EQ(bench.WaitExit(60000), 0);
}

TEST(ServoBenchProgram, RefusesABadBenchFileWithItsLine) {
  char name[] = "/tmp/vornix-bench-XXXXXX";
  // mkstemp writes the final name into this array, so it cannot be a string literal.
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string text = "[servo]\nid = 999\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  BenchProcess bench({"--pty", "--config", name});
  EXPECT_EQ(bench.WaitExit(60000), 2);
  // What the program wrote stays in the pipe after its exit, so it can be read once the status is
  // known.
  EXPECT_NE(bench.ReadLine(bench.stderrFd, 60000).find("line 2"), std::string::npos);
  unlink(name);
}

TEST(ServoBenchProgram, SocketCanWithoutKernelCanSaysSo) {
  // Opening the socket needs kernel support but no interface, so it tells whether the refusal can
  // happen here.
  const int s = socket(PF_CAN, SOCK_RAW, CAN_RAW);
  if (s >= 0) {
    close(s);
    GTEST_SKIP() << "this kernel has SocketCAN; the refusal path cannot be shown here";
  }
  BenchProcess bench({"--socketcan", "vcan0"});
  EXPECT_EQ(bench.WaitExit(60000), 2);
  EXPECT_NE(bench.ReadLine(bench.stderrFd, 60000).find("SocketCAN is not available"), std::string::npos);
}

TEST(SocketCanFrames, ConvertBothWays) {
  CanFrame extended = CanFrame::Make(0x00F20101, kExtendedFormat, {0, 0, 0, 0});
  const canfd_frame k = ToSocketCan(extended, false);
  // The flag marks a 29-bit identifier; the way back has to strip it from the ID and turn it into
  // the format.
  EXPECT_EQ(k.can_id, 0x00F20101u | CAN_EFF_FLAG);
  EXPECT_EQ(k.len, 4);
  EXPECT_EQ(FromSocketCan(k).Identifier(), 0x00F20101u);
  EXPECT_EQ(FromSocketCan(k).format, kExtendedFormat);

  CanFrame big = CanFrame::Make(0x05, kStandardFormat, {});
  big.length = 32;
  EXPECT_EQ(ToSocketCan(big, true).len, 32);
  EXPECT_EQ(ToSocketCan(big, true).flags, CANFD_BRS);
  EXPECT_EQ(ToSocketCan(big, false).len, 8) << "a classic frame holds 8 bytes";
  canfd_frame in{};
  in.can_id = 0x7FF;
  in.len = 3;
  EXPECT_EQ(FromSocketCan(in).format, kStandardFormat);
  EXPECT_EQ(FromSocketCan(in).Identifier(), 0x7FFu);
}

}  // namespace
}  // namespace vornix::sim
