// The checks before an upgrade and the texts they tell, and the result text
// of an ended transfer.
#include "ops/upgrade_preparation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "ops/upgrade_result.h"
#include "tests/support/recorded_events.h"

namespace vornix {
namespace {

struct PrepareImage : testing::Test {
  QTemporaryDir dir;
  RecordedEvents events;
  UpgradePreparation Prepare(int target, const QString& path,
                             TransferProtocol protocol = TransferProtocol::CommandFrames) {
    UpgradeRequest request;
    request.firmwarePath = path.toStdString();
    request.protocol = protocol;
    return PrepareUpgradeImage(target, request, events);
  }
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
};

TEST_F(PrepareImage, AGoodFileSaysTheUpgradeStarts) {
  const UpgradePreparation p = Prepare(3, Write("fw.bin", QByteArray(5000, 7)));
  ASSERT_TRUE(p.image);
  EXPECT_EQ(p.image->size, 6144u);
  EXPECT_TRUE(events.messages.isEmpty());
  EXPECT_EQ(events.statuses, QStringList{"开始升级！"});
  EXPECT_TRUE(p.failure.empty());
}

TEST_F(PrepareImage, RefusalsTellTheUserAndStartNothing) {
  const UpgradePreparation noTarget = Prepare(0, dir.filePath("missing.bin"));
  EXPECT_FALSE(noTarget.image);
  EXPECT_FALSE(noTarget.fileProblem);
  EXPECT_EQ(events.messages, QStringList{"设备号错误！"}) << "the target is checked before the file";
  EXPECT_FALSE(Prepare(1, "").image);
  EXPECT_EQ(events.messages.last(), "请先选择更新文件！");
  const UpgradePreparation missing = Prepare(1, dir.filePath("missing.bin"));
  EXPECT_EQ(events.messages.last(), QString("选择的文件不存在%1\n").arg(ENOENT));
  EXPECT_TRUE(missing.fileProblem);
  EXPECT_EQ(missing.failure, QString("选择的文件不存在%1").arg(ENOENT).toStdString()) << "one line for a report";
  EXPECT_FALSE(Prepare(1, dir.path()).image) << "a folder is no image";
  EXPECT_EQ(events.messages.last(), QString("选择的文件不存在%1\n").arg(EISDIR));
  EXPECT_TRUE(events.statuses.isEmpty());
  const UpgradePreparation empty = Prepare(1, Write("empty.bin", {}));
  EXPECT_FALSE(empty.image);
  EXPECT_EQ(events.statuses, (QStringList{"开始升级！", "文件内容为空"}));
  EXPECT_EQ(empty.failure, "文件内容为空");
  EXPECT_TRUE(empty.fileProblem);
}

// A FIFO chosen under "All Files" once blocked the window in its open for ever.
TEST_F(PrepareImage, AFifoIsRefusedAtOnce) {
  const QString fifo = dir.filePath("fifo.bin");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QElapsedTimer took;
  took.start();
  EXPECT_FALSE(Prepare(1, fifo).image);
  EXPECT_LT(took.elapsed(), 30000) << "not held in the open";
  EXPECT_EQ(events.messages, QStringList{QString("选择的文件不存在%1\n").arg(EINVAL)});
}

// A 100 MB file was read whole and then blamed on the servo ("设备无响应！").
TEST_F(PrepareImage, AnImageTooLargeForTheProtocolIsRefusedBeforeItIsRead) {
  const struct {
    TransferProtocol protocol;
    qint64 fileSize;
    const char* message;
  } cases[] = {
      {TransferProtocol::CommandFrames, 100'000'000,
       "固件文件过大：100000000 字节，此升级方式最多可传送 16777216 字节"},
      {TransferProtocol::RegisterFrames, 0xFFFF * 2048 + 1,
       "固件文件过大：134215681 字节，此升级方式最多可传送 134215680 字节"},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath("huge.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(c.fileSize));  // sparse: nothing is written
    f.close();
    events.messages.clear();
    EXPECT_FALSE(Prepare(1, path, c.protocol).image);
    EXPECT_EQ(events.messages, QStringList{c.message});
    EXPECT_TRUE(events.statuses.isEmpty()) << "nothing said the upgrade starts";
  }
}

TEST(UpgradeResultText, OnlyAVerificationThatRanBlamesTheImage) {
  const struct {
    bool success, verificationRan;
    uint8_t progress;
    bool sendRefused;
    const char* text;
  } cases[] = {
      {true, true, 100, false, "升级成功！"},
      {false, true, 99, false, "CRC校验错！"},
      {false, true, 100, false, "固件硬件版本不正确！"},
      {false, false, 0, false, "设备无响应！"},
      {false, false, 99, false, "设备无响应！"},
      {false, false, 100, false, "设备无响应！"},
      {false, false, 40, true, "适配器拒收升级帧，升级中止！"},
      {false, true, 99, true, "适配器拒收升级帧，升级中止！"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(UpgradeResultText(c.success, c.verificationRan, c.progress, c.sendRefused), c.text) << int(c.progress);
}

}  // namespace
}  // namespace vornix
