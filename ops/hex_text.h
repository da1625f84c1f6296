#pragma once
// The texts the user types into the frame rows and register values, read the
// way the C library's conversions read them: a byte is optional white space
// and one or two hexadecimal digits, an identifier one hexadecimal number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/line_scan.h"  // IsScriptSpace, TrimScriptSpace: the same white space

namespace vornix {

struct HexBytes {
  std::vector<uint8_t> bytes;
  size_t consumed = 0;  // characters of the text the bytes were read from
};

// Reads bytes one after the other, each skipping the white space before it
// and taking at most two hex digits ("0102 03" and "01 02 03" both give 01 02
// 03), until `maxBytes` bytes are read or a character is not a hex digit.
// Every byte advances by what it took, so a tab or CR LF between two bytes
// never repeats one. Signs and "0x" are not part of a byte.
HexBytes ParseHexBytes(std::string_view text, size_t maxBytes);

// One hexadecimal number with an optional "0x", after optional white space:
// "7FF" is 0x7FF. 0 when the text does not start with one; a number beyond 32
// bits reads as 0xFFFFFFFF.
uint32_t ParseHexIdentifier(std::string_view text);

// A decimal integer as the start of the text reads it (white space, sign,
// digits; "12 ms" is 12); 0 when it does not start with one; beyond the range
// of int it is the nearest end.
int ParseLeadingInteger(std::string_view text);

}  // namespace vornix
