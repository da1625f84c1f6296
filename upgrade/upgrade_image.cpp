#include "upgrade/upgrade_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "transport/regular_file.h"
#include "upgrade/image_crc.h"

namespace vornix {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

ImageLoad Failed(ImageLoadError error, int errorNumber = 0, uint64_t fileSize = 0) {
  ImageLoad load;
  load.error = error;
  load.errorNumber = errorNumber;
  load.fileSize = fileSize;
  return load;
}

// Reads exactly `length` bytes; false (with errno, or EIO at an early end) otherwise.
bool ReadWhole(int fd, uint8_t* into, uint64_t length, int& errorNumber) {
  uint64_t done = 0;
  while (done < length) {
    const ssize_t n = ::read(fd, into + done, size_t(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      errorNumber = n < 0 ? errno : EIO;
      return false;
    }
    done += uint64_t(n);
  }
  return true;
}

}  // namespace

ImageLoad LoadUpgradeImage(const std::string& path, uint64_t largestImage, uint32_t crcPolynomial) {
  int error = 0;
  FileDescriptor file(OpenRegularFile(path, error));
  if (file.get() < 0) return Failed(ImageLoadError::CannotOpen, error);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Failed(ImageLoadError::CannotOpen, errno);
  const uint64_t length = uint64_t(info.st_size);
  if (length == 0) return Failed(ImageLoadError::Empty);
  if (length > largestImage) return Failed(ImageLoadError::TooLarge, 0, length);
  ImageLoad load;
  load.fileSize = length;
  UpgradeImage image;
  image.size = (length + kUpgradeBlockSize - 1) / kUpgradeBlockSize * kUpgradeBlockSize;
  try {
    image.bytes.assign(image.size, 0xFF);
  } catch (const std::bad_alloc&) {
    return Failed(ImageLoadError::OutOfMemory, 0, length);
  }
  int errorNumber = 0;
  // A file that shrank or failed while being read: never upgrade with a part of it.
  if (!ReadWhole(file.get(), image.bytes.data(), length, errorNumber))
    return Failed(ImageLoadError::ReadFailed, errorNumber, length);
  image.crc = ImageCrc32(image.bytes.data(), image.bytes.size(), crcPolynomial);
  load.image = std::move(image);
  return load;
}

}  // namespace vornix
