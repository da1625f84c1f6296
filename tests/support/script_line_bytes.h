#pragma once
// The data bytes a script reader put into a line, for comparing with a list.

#include <cstdint>
#include <vector>

#include "script/script_line.h"

namespace vornix {

inline std::vector<uint8_t> Data(const ScriptLine& line) {
  return {line.data.begin(), line.data.begin() + line.dataCount};
}

}  // namespace vornix
