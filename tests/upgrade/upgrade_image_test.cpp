#include "upgrade/upgrade_image.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "upgrade/image_crc.h"

namespace vornix {
namespace {

struct RecordingReport : ImageCheckReport {
  void ShowMessage(const QString& text) override { messages << text; }
  void SetStatus(const QString& text) override { statuses << text; }
  void EnableUpgradeButton() override { ++buttonEnabled; }
  QStringList messages, statuses;
  int buttonEnabled = 0;
};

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

struct PrepareImage : testing::Test {
  QTemporaryDir dir;
  RecordingReport report;
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
};

TEST_F(PrepareImage, PadsToWholeBlocksWithFF) {
  const struct {
    int length;
    uint64_t size;
  } cases[] = {{1, 2048}, {2047, 2048}, {2048, 2048}, {2049, 4096}, {5000, 6144}};
  for (const auto& c : cases) {
    QByteArray bytes(c.length, 0);
    for (int i = 0; i < c.length; ++i) bytes[i] = char(i * 7);
    const auto image = PrepareUpgradeImage(3, Write("fw.bin", bytes), report, kImageCrcPolynomial);
    ASSERT_TRUE(image) << c.length;
    EXPECT_EQ(image->size, c.size);
    ASSERT_EQ(image->bytes.size(), c.size);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->bytes.data()), c.length), bytes);
    for (uint64_t i = c.length; i < c.size; ++i) ASSERT_EQ(image->bytes[i], 0xFF) << i;
    EXPECT_EQ(image->crc, ImageCrc32(image->bytes.data(), image->bytes.size()));
  }
  EXPECT_TRUE(report.messages.isEmpty());
  EXPECT_EQ(report.statuses.last(), "开始升级！");
}

TEST_F(PrepareImage, RefusalsTellTheUserAndStartNothing) {
  EXPECT_FALSE(PrepareUpgradeImage(0, dir.filePath("missing.bin"), report, kImageCrcPolynomial));
  EXPECT_EQ(report.messages, QStringList{"设备号错误！"}) << "the target is checked before the file";
  EXPECT_FALSE(PrepareUpgradeImage(1, "", report, kImageCrcPolynomial));
  EXPECT_EQ(report.messages.last(), "请先选择更新文件！");
  EXPECT_FALSE(PrepareUpgradeImage(1, dir.filePath("missing.bin"), report, kImageCrcPolynomial));
  EXPECT_EQ(report.messages.last(), QString("选择的文件不存在%1\n").arg(ENOENT));
  EXPECT_EQ(report.buttonEnabled, 1);
  EXPECT_FALSE(PrepareUpgradeImage(1, dir.path(), report, kImageCrcPolynomial)) << "a folder is no image";
  EXPECT_EQ(report.messages.last(), QString("选择的文件不存在%1\n").arg(EISDIR));
  EXPECT_TRUE(report.statuses.isEmpty());
  EXPECT_FALSE(PrepareUpgradeImage(1, Write("empty.bin", {}), report, kImageCrcPolynomial));
  EXPECT_EQ(report.statuses, (QStringList{"开始升级！", "文件内容为空"}));
}

}  // namespace
}  // namespace vornix
