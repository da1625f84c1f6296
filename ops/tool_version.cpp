#include "ops/tool_version.h"

namespace vornix {

std::string_view ToolVersion() { return VORNIX_VERSION; }

}  // namespace vornix
