#include "upgrade/upgrade_image.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "upgrade/image_crc.h"

namespace vornix {
namespace {

TEST(ImageCrc, WorkedExamples) {
  const std::vector<uint8_t> ones(2048, 0xFF);
  EXPECT_EQ(ImageCrc32(ones.data(), ones.size()), 0x01745503u);
  EXPECT_EQ(BlockCrc16(ones.data(), ones.size()), 0x3F00);
  // CRC-16/MODBUS check value over "123456789".
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(BlockCrc16(digits, sizeof digits), 0x4B37);
  // The word CRC equals CRC-32/MPEG-2 over each 4-byte group taken high byte
  // first; "1234" "5678" as words 0x34333231, 0x38373635 is MPEG-2 of "43218765".
  const uint8_t words[] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  const uint8_t swapped[] = {'4', '3', '2', '1', '8', '7', '6', '5'};
  uint32_t mpeg2 = 0xFFFFFFFF;
  for (uint8_t b : swapped) {
    mpeg2 ^= uint32_t(b) << 24;
    for (int i = 0; i < 8; ++i) mpeg2 = (mpeg2 & 0x80000000u) ? (mpeg2 << 1) ^ 0x04C11DB7 : mpeg2 << 1;
  }
  EXPECT_EQ(ImageCrc32(words, sizeof words), mpeg2);
}

struct LoadImage : testing::Test {
  QTemporaryDir dir;
  std::string Write(const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path.toStdString();
  }
};

TEST_F(LoadImage, PadsToWholeBlocksWithFF) {
  const struct {
    int length;
    uint64_t size;
  } cases[] = {{1, 2048}, {2047, 2048}, {2048, 2048}, {2049, 4096}, {5000, 6144}};
  for (const auto& c : cases) {
    QByteArray bytes(c.length, 0);
    for (int i = 0; i < c.length; ++i) bytes[i] = char(i * 7);
    const ImageLoad load = LoadUpgradeImage(Write("fw.bin", bytes), kLargestCommandFrameImage, kImageCrcPolynomial);
    ASSERT_TRUE(load.image) << c.length;
    const UpgradeImage& image = *load.image;
    EXPECT_EQ(image.size, c.size);
    ASSERT_EQ(image.bytes.size(), c.size);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.bytes.data()), c.length), bytes);
    for (uint64_t i = c.length; i < c.size; ++i) ASSERT_EQ(image.bytes[i], 0xFF) << i;
    EXPECT_EQ(image.crc, ImageCrc32(image.bytes.data(), image.bytes.size()));
  }
}

TEST_F(LoadImage, RefusesWhatIsNoRegularFileOrTooLarge) {
  EXPECT_EQ(LoadUpgradeImage(dir.filePath("missing.bin").toStdString(), kLargestCommandFrameImage, 0).errorNumber,
            ENOENT);
  const ImageLoad folder = LoadUpgradeImage(dir.path().toStdString(), kLargestCommandFrameImage, 0);
  EXPECT_EQ(folder.error, ImageLoadError::CannotOpen);
  EXPECT_EQ(folder.errorNumber, EISDIR);
  EXPECT_EQ(LoadUpgradeImage(Write("empty.bin", {}), kLargestCommandFrameImage, 0).error, ImageLoadError::Empty);
  const ImageLoad large = LoadUpgradeImage(Write("large.bin", QByteArray(4097, 1)), 4096, 0);
  EXPECT_EQ(large.error, ImageLoadError::TooLarge);
  EXPECT_EQ(large.fileSize, 4097u);
  EXPECT_TRUE(LoadUpgradeImage(Write("limit.bin", QByteArray(4096, 1)), 4096, 0).image) << "the limit itself fits";
}

}  // namespace
}  // namespace vornix
