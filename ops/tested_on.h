#pragma once
// What a test ran on, as its report line names it.

#include <string>
#include <string_view>

#include "transport/adapter_libraries.h"

namespace vornix {

// The adapter kind, what answers it (the SocketCAN interface, a vendor
// library, the serial port of "485", or the bench), and whether that is the
// simulated bench, however it was chosen (an option or the adapter settings).
struct TestedOn {
  std::string adapter;
  std::string channel;
  bool simulated = false;
};

TestedOn DescribeTestedOn(const AdapterLibraries& libraries, std::string_view kind, const std::string& serialPort);

}  // namespace vornix
