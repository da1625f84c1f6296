#include "ops/tested_on.h"

#include "transport/adapter_kind.h"

namespace vornix {

TestedOn DescribeTestedOn(const AdapterLibraries& libraries, std::string_view kind, const std::string& serialPort) {
  TestedOn on;
  on.adapter = std::string(kind);
  on.simulated = libraries.Simulated(kind);
  if (kind == adapter_kind::kRs485) {
    on.channel = serialPort;
  } else if (const auto it = libraries.backends.find(kind); it != libraries.backends.end()) {
    on.channel = it->second;
  }
  return on;
}

}  // namespace vornix
