#pragma once
// Integer codes computed in single precision as the protocol's reference tool
// does, made safe: where the single-precision value overflows, the code is
// taken from the same formula in double; a code that is still not finite, or
// beyond ±2^53 (where doubles no longer tell integers apart), is refused.

#include <cmath>
#include <cstdint>
#include <optional>

namespace vornix {

inline constexpr double kLargestExactCode = 9007199254740992.0;  // 2^53

// trunc(specified), the value of the formula as specified (single precision
// where it says so), or trunc(precise), the same formula in double, when the
// specified value is not finite; nothing when that is not finite either or
// beyond ±2^53.
inline std::optional<int64_t> TruncatedCode(double specified, double precise) {
  const double value = std::isfinite(specified) ? specified : precise;
  if (!std::isfinite(value) || std::fabs(value) > kLargestExactCode) return std::nullopt;
  return int64_t(std::trunc(value));
}

// The low 16 bits of a code, as two's complement for a negative one.
inline uint16_t Low16(int64_t code) { return uint16_t(uint64_t(code) & 0xFFFFu); }

}  // namespace vornix
