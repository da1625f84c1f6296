// libFuzzer target for the firmware image checksums, the part of the image
// loader that does not touch a file. The input is a file's bytes, padded with
// 0xFF to whole 2048-byte blocks as an image is. Properties: the tool's CRC-32
// equals the bench servo's and the CRC-32/MPEG-2 of the image with every
// 4-byte group reversed (the two ways its definition can be read); the tool's
// block CRC-16 equals the servo's.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/checksums.h"
#include "tests/fuzz/fuzz_check.h"
#include "upgrade/image_crc.h"

namespace {

// CRC-32/MPEG-2, byte by byte, most significant bit first.
uint32_t Mpeg2(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= uint32_t(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  std::vector<uint8_t> image(input, input + size);
  image.resize((size + 2047) / 2048 * 2048, 0xFF);
  std::vector<uint8_t> reversed(image.size());
  for (size_t i = 0; i < image.size(); ++i) reversed[i] = image[i - i % 4 + 3 - i % 4];
  const uint32_t crc = vornix::ImageCrc32(image.data(), image.size());
  FUZZ_CHECK(crc == vornix::sim::ImageCrc32(image.data(), image.size()));
  FUZZ_CHECK(crc == Mpeg2(reversed));
  FUZZ_CHECK(vornix::BlockCrc16(input, size) == vornix::sim::BlockCrc16(input, size));
  return 0;
}
