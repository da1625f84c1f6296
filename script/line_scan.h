#pragma once
// Reading the columns of a script line the way the C scanf family reads them:
// every conversion first skips white space; a failed conversion reads nothing.
// Values that do not fit are saturated, never converted blindly.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vornix {

// The white space of a script line, and of every hex text a user types: blank,
// tab, LF, VT, FF, CR (the C locale's).
bool IsScriptSpace(char c);
std::string_view TrimScriptSpace(std::string_view text);
// The value of a hex digit, or -1 for any other character.
int HexDigitValue(char c);

class LineScan {
 public:
  explicit LineScan(std::string_view text) : text_(text) {}

  // True when nothing but white space is left (scanf's input failure).
  bool AtEnd();
  // "%d": optional sign, decimal digits; saturated to 32 bits.
  std::optional<int32_t> Decimal();
  // "%lf": a decimal floating-point number in double precision (also inf and
  // nan, as scanf reads them): a trace an hour long keeps its 0.1 ms steps.
  std::optional<double> Float();
  // "%Nx": at most `width` characters of a hexadecimal number (sign and 0x included).
  std::optional<uint32_t> Hex(int width);
  // "%s": a word up to the next white space.
  bool Word();
  // A literal character of the pattern, with no white space before it.
  bool Literal(char c);

 private:
  void SkipSpace();
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace vornix
