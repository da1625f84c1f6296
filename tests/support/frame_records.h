/*
 * Builds frames and ring slots from an identifier and a list of bytes, either through
 * CanFrame::Make or by filling the fields directly.
 */
#pragma once
// Ring slots and frames for tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "transport/frame.h"

namespace vornix {

inline FrameRecord Record(uint32_t identifier, std::initializer_list<uint8_t> bytes, uint8_t format = kStandardFormat) {
  const CanFrame f = CanFrame::Make(identifier, format, bytes);
  FrameRecord r;
  r.format = f.format;
  r.length = f.length;
  r.id = f.id;
  r.data = f.data;
  return r;
}

inline FrameRecord Record(uint32_t identifier, const std::vector<uint8_t>& bytes) {
  FrameRecord r;
  // Low byte first: 0x123 becomes 23 01 00 00.
  for (int i = 0; i < 4; ++i) r.id[i] = uint8_t(identifier >> (8 * i));
  // The length is the vector's size, even where the copy below stops at the slot's room.
  r.length = uint8_t(bytes.size());
  for (size_t i = 0; i < bytes.size() && i < r.data.size(); ++i) r.data[i] = bytes[i];
  return r;
}

inline CanFrame Frame(uint32_t identifier, const std::vector<uint8_t>& bytes, uint8_t format = kStandardFormat) {
  CanFrame f;
  f.format = format;
  // The same byte order as in Record, so both describe one identifier alike.
  for (int i = 0; i < 4; ++i) f.id[i] = uint8_t(identifier >> (8 * i));
  f.length = uint8_t(bytes.size());
  for (size_t i = 0; i < bytes.size() && i < f.data.size(); ++i) f.data[i] = bytes[i];
  return f;
}

}  // namespace vornix
