#include "transport/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vornix {
namespace {

int NotRegularError(const struct stat& info) { return S_ISDIR(info.st_mode) ? EISDIR : EINVAL; }

}  // namespace

int OpenRegularFile(const std::string& path, int& error) {
  // stat() first, so a device is never opened at all; then open without
  // blocking and check the opened file again, in case the path changed between.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = errno;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotRegularError(info);
    return -1;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (fstat(fd, &info) != 0) {
    error = errno;
    close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotRegularError(info);
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string& contents, int& error) {
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  contents.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      contents.append(chunk, size_t(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

}  // namespace vornix
