#pragma once
// The tool's own version, as the project is numbered, for what it records.

#include <string_view>

namespace vornix {

std::string_view ToolVersion();

}  // namespace vornix
