/*
 * Opens the bench's serial line, either as a new pseudo-terminal or as an existing device, and
 * closes it again. Both ways end in the same raw, non-blocking settings and report failure as
 * false with a text in `error`. A failure after a descriptor is open goes through the one closing
 * function, which sets both descriptors back to -1, so closing the link once more does nothing.
 */
#include "sim/standalone/serial_link.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace vornix::sim {
namespace {

bool MakeRaw(int fd, speed_t speed, std::string& error) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    error = std::string("tcgetattr: ") + std::strerror(errno);
    return false;
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // With both at zero a read returns at once with whatever has arrived, even if that is nothing.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  // B0 means "leave the speed alone" here; both pseudo-terminal ends pass it. Set as a real speed
  // it would ask for a hang-up.
  if (speed != B0) {
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
  }
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    error = std::string("tcsetattr: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool OpenPseudoTerminal(SerialLink& link, std::string& error) {
  link.fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (link.fd < 0 || grantpt(link.fd) != 0 || unlockpt(link.fd) != 0) {
    // The text is built before closing, because close may overwrite errno.
    error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    CloseSerialLink(link);
    return false;
  }
  const char* name = ptsname(link.fd);
  link.path = name ? name : "";
  link.keepOpen = name ? open(name, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
  if (link.keepOpen < 0 || !MakeRaw(link.keepOpen, B0, error) || !MakeRaw(link.fd, B0, error)) {
    // MakeRaw writes its own text, so an empty `error` means the other end did not open. This
    // counts on the caller passing `error` in empty.
    if (error.empty()) error = std::string("cannot open the pseudo-terminal: ") + std::strerror(errno);
    CloseSerialLink(link);
    return false;
  }
  return true;
}

bool OpenSerialPort(const std::string& path, unsigned baud, SerialLink& link, std::string& error) {
  static const std::map<unsigned, speed_t> speeds = {
      {9600, B9600},       {19200, B19200},     {38400, B38400},    {57600, B57600},   {115200, B115200},
      {230400, B230400},   {460800, B460800},   {500000, B500000},  {921600, B921600}, {1000000, B1000000},
      {2000000, B2000000}, {3000000, B3000000}, {4000000, B4000000}};
  auto speed = speeds.find(baud);
  if (speed == speeds.end()) {
    error = "unsupported baud rate " + std::to_string(baud);
    return false;
  }
  link.fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (link.fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  link.path = path;
  if (!MakeRaw(link.fd, speed->second, error)) {
    CloseSerialLink(link);
    return false;
  }
  return true;
}

void CloseSerialLink(SerialLink& link) {
  if (link.fd >= 0) close(link.fd);
  if (link.keepOpen >= 0) close(link.keepOpen);
  link.fd = link.keepOpen = -1;
}

}  // namespace vornix::sim
