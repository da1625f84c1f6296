#include "servo/frames.h"

#include <algorithm>

namespace vornix {
namespace {

CanFrame WithData(CanFrame frame, std::span<const uint8_t> bytes) {
  frame.length = uint8_t(std::min<size_t>(bytes.size(), kMaxFrameData));
  std::copy_n(bytes.begin(), frame.length, frame.data.begin());
  return frame;
}

}  // namespace

CanFrame CommandFrame(int target, std::span<const uint8_t> bytes) {
  CanFrame frame;
  frame.id = {uint8_t(target), 0, 0, 0};
  frame.format = kStandardFormat;
  return WithData(frame, bytes);
}

CanFrame CommandFrame(int target, std::initializer_list<uint8_t> bytes) {
  return CommandFrame(target, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

CanFrame RegisterFrame(RegisterId id, std::span<const uint8_t> bytes) {
  const uint32_t value = id.Value();
  CanFrame frame;
  for (int i = 0; i < 4; ++i) frame.id[i] = uint8_t(value >> (8 * i));
  frame.format = kExtendedFormat;
  return WithData(frame, bytes);
}

}  // namespace vornix
