#pragma once
// The firmware image of one upgrade: the file's bytes padded with 0xFF to
// whole 2048-byte blocks, with the CRC-32 the standard-frame transfer verifies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornix {

inline constexpr uint64_t kUpgradeBlockSize = 2048;
// Offsets of the standard-frame transfer travel in 3 bytes.
inline constexpr uint64_t kLargestCommandFrameImage = uint64_t(1) << 24;
// The block index of the register-frame transfer travels in 2 bytes.
inline constexpr uint64_t kLargestRegisterFrameImage = uint64_t(0xFFFF) * kUpgradeBlockSize;

struct UpgradeImage {
  std::vector<uint8_t> bytes;  // exactly `size` bytes
  uint64_t size = 0;
  uint32_t crc = 0;
};

enum class ImageLoadError {
  None,
  CannotOpen,  // errorNumber says why: EISDIR for a folder, EINVAL for a FIFO or device
  TooLarge,        // fileSize is above the largest image allowed
  Empty,
  OutOfMemory,
  ReadFailed,  // the file shrank or failed while being read; errorNumber says why
};

struct ImageLoad {
  std::optional<UpgradeImage> image;
  ImageLoadError error = ImageLoadError::None;
  int errorNumber = 0;
  uint64_t fileSize = 0;
};

// Reads a firmware file. Anything that is not a regular file is refused
// before a blocking open (a FIFO would block the caller for ever), and a file
// above `largestImage` before it is read.
ImageLoad LoadUpgradeImage(const std::string& path, uint64_t largestImage, uint32_t crcPolynomial);

}  // namespace vornix
