// Rates outside the standard termios table go through termios2 with BOTHER.
// The kernel's own termios header cannot be mixed with the C library's, so
// this lives in its own file.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace vornix {

bool SetCustomBaud(int fd, uint32_t baud) {
  struct termios2 settings {};
  if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~tcflag_t(CBAUD);
  settings.c_cflag |= BOTHER;
  settings.c_ispeed = baud;
  settings.c_ospeed = baud;
  return ::ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace vornix
