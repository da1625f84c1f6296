// libFuzzer target for the firmware image loader: the input is written to a
// file and loaded as an upgrade does. Properties: an empty file is refused as
// empty; otherwise the image is the file's bytes followed by 0xFF up to whole
// 2048-byte blocks, its CRC-32 is the one over those bytes, and a file above
// the limit is refused before it is read.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "upgrade/image_crc.h"
#include "upgrade/upgrade_image.h"

namespace {

// The limit is small, so the refusal of a larger file is reached as well.
constexpr uint64_t kLargest = 3 * vornix::kUpgradeBlockSize;

// The file each input is written to; removed when the fuzzer ends.
struct ImageFile {
  std::string path = "/tmp/vornix-image-loader-fuzz-" + std::to_string(getpid()) + ".bin";
  ~ImageFile() { unlink(path.c_str()); }
};

const std::string& ImagePath() {
  static const ImageFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  {
    std::FILE* file = std::fopen(ImagePath().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(input, 1, size, file) == size);
    std::fclose(file);
  }
  const vornix::ImageLoad load = vornix::LoadUpgradeImage(ImagePath(), kLargest, vornix::kImageCrcPolynomial);
  if (size == 0) {
    FUZZ_CHECK(load.error == vornix::ImageLoadError::Empty);
    return 0;
  }
  if (size > kLargest) {
    FUZZ_CHECK(load.error == vornix::ImageLoadError::TooLarge && !load.image && load.fileSize == size);
    return 0;
  }
  FUZZ_CHECK(load.image.has_value());
  const vornix::UpgradeImage& image = *load.image;
  FUZZ_CHECK(image.size % vornix::kUpgradeBlockSize == 0 && image.size >= size &&
             image.size < size + vornix::kUpgradeBlockSize);
  FUZZ_CHECK(image.bytes.size() == image.size);
  for (size_t i = 0; i < size; ++i) FUZZ_CHECK(image.bytes[i] == input[i]);
  for (size_t i = size; i < image.size; ++i) FUZZ_CHECK(image.bytes[i] == 0xFF);
  FUZZ_CHECK(image.crc == vornix::ImageCrc32(image.bytes.data(), image.bytes.size()));
  return 0;
}
