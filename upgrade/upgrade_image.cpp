#include "upgrade/upgrade_image.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "upgrade/image_crc.h"

namespace vornix {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<UpgradeImage> PrepareUpgradeImage(int targetId, const QString& path, ImageCheckReport& report,
                                                uint32_t crcPolynomial) {
  if (targetId == 0) {
    report.ShowMessage(QStringLiteral("设备号错误！"));
    return std::nullopt;
  }
  if (path.isEmpty()) {
    report.ShowMessage(QStringLiteral("请先选择更新文件！"));
    return std::nullopt;
  }
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
  if (!file) {
    report.ShowMessage(QStringLiteral("选择的文件不存在%1\n").arg(errno));
    report.EnableUpgradeButton();
    return std::nullopt;
  }
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder or a device opens too, but has no image to read.
    report.ShowMessage(QStringLiteral("选择的文件不存在%1\n").arg(S_ISDIR(info.st_mode) ? EISDIR : EINVAL));
    report.EnableUpgradeButton();
    return std::nullopt;
  }
  report.SetStatus(QStringLiteral("开始升级！"));
  const uint64_t length = uint64_t(info.st_size);
  if (length == 0) {
    report.SetStatus(QStringLiteral("文件内容为空"));
    return std::nullopt;
  }
  UpgradeImage image;
  image.size = (length + kUpgradeBlockSize - 1) / kUpgradeBlockSize * kUpgradeBlockSize;
  try {
    image.bytes.assign(image.size, 0xFF);
  } catch (const std::bad_alloc&) {
    report.ShowMessage(QStringLiteral("申请内存出错，请关闭一些应用后重试！"));
    return std::nullopt;
  }
  const size_t read = std::fread(image.bytes.data(), 1, size_t(length), file.get());
  if (read != size_t(length)) {
    // A file that shrank or failed while being read: never upgrade with a part of it.
    report.ShowMessage(QStringLiteral("选择的文件不存在%1\n").arg(errno ? errno : EIO));
    report.EnableUpgradeButton();
    return std::nullopt;
  }
  image.crc = ImageCrc32(image.bytes.data(), image.bytes.size(), crcPolynomial);
  return image;
}

}  // namespace vornix
