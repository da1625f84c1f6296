#include "transport/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "transport/receive_wait.h"

namespace vornix {
namespace {

// Write time-out: 2 ms per byte plus 3 ms.
constexpr int kWriteMsPerByte = 2;
constexpr int kWriteMsConstant = 3;

speed_t StandardSpeed(uint32_t baud) {
  switch (baud) {
    case 50:
      return B50;
    case 75:
      return B75;
    case 110:
      return B110;
    case 134:
      return B134;
    case 150:
      return B150;
    case 200:
      return B200;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 1800:
      return B1800;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 500000:
      return B500000;
    case 576000:
      return B576000;
    case 921600:
      return B921600;
    case 1000000:
      return B1000000;
    case 1152000:
      return B1152000;
    case 1500000:
      return B1500000;
    case 2000000:
      return B2000000;
    case 2500000:
      return B2500000;
    case 3000000:
      return B3000000;
    case 3500000:
      return B3500000;
    case 4000000:
      return B4000000;
    default:
      return B0;
  }
}

}  // namespace

std::string SerialPortPath(const std::string& name) {
  return name.find('/') == std::string::npos ? "/dev/" + name : name;
}

bool SerialPort::Open(const std::string& name) {
  Close();
  openError_ = 0;
  const int fd = ::open(SerialPortPath(name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    openError_ = errno;
    return false;
  }
  // Not shared: the lock keeps out every other opener, root included, and
  // TIOCEXCL also those that do not ask for the lock.
  if (!isatty(fd))
    openError_ = ENOTTY;
  else if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
    openError_ = EBUSY;
  if (openError_ != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  lostError_ = 0;
  return true;
}

bool SerialPort::Configure(uint32_t baud) {
  if (fd_ < 0 || baud == 0) return false;  // rate 0 would hang the line up
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) return false;
  // Raw 8N1; reads return at once with what has arrived.
  settings.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  settings.c_oflag &= ~tcflag_t(OPOST);
  settings.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  const speed_t speed = StandardSpeed(baud);
  if (speed != B0) {
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) return false;
    return ::tcsetattr(fd_, TCSANOW, &settings) == 0;
  }
  if (::tcsetattr(fd_, TCSANOW, &settings) != 0) return false;
  return SetCustomBaud(fd_, baud);
}

void SerialPort::Purge() {
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

size_t SerialPort::Read(uint8_t* out, size_t capacity) {
  if (fd_ < 0) return 0;
  const ssize_t n = ::read(fd_, out, capacity);
  if (n < 0 && IsLinkLostError(errno)) lostError_ = errno;
  return n > 0 ? size_t(n) : 0;
}

size_t SerialPort::Write(const uint8_t* bytes, size_t count) {
  std::lock_guard oneFrameAtATime(writing_);
  if (fd_ < 0) return 0;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteMsPerByte * int(count) + kWriteMsConstant);
  size_t written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd_, bytes + written, count - written);
    if (n > 0) {
      written += size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd waiting{fd_, POLLOUT, 0};
    if (::poll(&waiting, 1, int(left)) <= 0) break;
  }
  return written;
}

}  // namespace vornix
