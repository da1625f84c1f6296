#pragma once
// The firmware image of one upgrade: the file's bytes padded with 0xFF to
// whole 2048-byte blocks, with the CRC-32 the standard-frame transfer verifies.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vornix {

inline constexpr uint64_t kUpgradeBlockSize = 2048;

struct UpgradeImage {
  std::vector<uint8_t> bytes;  // exactly `size` bytes
  uint64_t size = 0;
  uint32_t crc = 0;
};

// What checking an image tells the user, in the window's words.
class ImageCheckReport {
 public:
  virtual ~ImageCheckReport() = default;
  virtual void ShowMessage(const QString& text) = 0;
  virtual void SetStatus(const QString& text) = 0;
  virtual void EnableUpgradeButton() = 0;
};

// Checks the target and the file and loads the image; on failure the user has
// been told why and nothing is returned.
std::optional<UpgradeImage> PrepareUpgradeImage(int targetId, const QString& path, ImageCheckReport& report,
                                                uint32_t crcPolynomial);

}  // namespace vornix
