#pragma once
// What answers the library calls of each adapter kind: a CAN channel (SocketCAN
// by default, or the simulated bench) or a vendor's own shared library.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "transport/can_channel.h"
#include "transport/control_can.h"
#include "transport/control_can_fd.h"
#include "transport/ecan_vci.h"
#include "transport/lm_usb.h"
#include "transport/pcan_basic.h"

namespace vornix {

// One kind's choice: a vendor library path when given, else a channel
// "name:argument" ("socketcan:can0", "bench").
struct AdapterRoute {
  std::string channel = "socketcan:can0";
  std::string library;
};
using AdapterRoutes = std::map<std::string, AdapterRoute, std::less<>>;

struct AdapterLibraries {
  std::unique_ptr<pcan::PcanBasic> pcan;
  std::unique_ptr<controlcan::ControlCan> controlCan;
  std::unique_ptr<canfd::ControlCanFd> canFd;
  std::unique_ptr<ecan::ECanVci> ecan;
  std::unique_ptr<lmusb::LmUsb> lmUsb;
  // Per kind: what answers it ("SocketCAN can0", "模拟", a library path).
  std::map<std::string, std::string, std::less<>> backends;
  // Per kind whose library could not be had: why.
  std::map<std::string, std::string, std::less<>> missing;
  // True when the kind's library is answered by the simulated bench.
  bool Simulated(std::string_view kind) const;
  // The SocketCAN interface that answers the kind, if one does.
  std::string SocketCanInterface(std::string_view kind) const;
};

// The library layers over channels made by `channels`, which must outlive them.
std::unique_ptr<pcan::PcanBasic> MakePcanOverChannel(CanChannelProvider& channels, std::string name,
                                                     std::string argument);
std::unique_ptr<controlcan::ControlCan> MakeControlCanOverChannel(CanChannelProvider& channels, std::string name,
                                                                  std::string argument);
std::unique_ptr<ecan::ECanVci> MakeECanOverChannel(CanChannelProvider& channels, std::string name,
                                                   std::string argument);
std::unique_ptr<canfd::ControlCanFd> MakeCanFdOverChannel(CanChannelProvider& channels, std::string name,
                                                          std::string argument);
std::unique_ptr<lmusb::LmUsb> MakeLmUsbOverChannel(CanChannelProvider& channels, std::string name,
                                                   std::string argument);

// Vendor libraries by path, functions looked up by name; null with `error` set when
// the library or one of its functions is missing.
std::unique_ptr<controlcan::ControlCan> LoadControlCan(const std::string& path, std::string& error);
std::unique_ptr<ecan::ECanVci> LoadECanVci(const std::string& path, std::string& error);
std::unique_ptr<lmusb::LmUsb> LoadLmUsb(const std::string& path, std::string& error);

// Every kind's library by its route (kinds not in `routes` take the default).
AdapterLibraries OpenAdapterLibraries(const AdapterRoutes& routes, CanChannelProvider& channels);

}  // namespace vornix
