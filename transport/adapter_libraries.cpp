#include "transport/adapter_libraries.h"

#include "transport/adapter_kind.h"

namespace vornix {
namespace {

struct ChannelName {
  std::string name, argument;
};

ChannelName SplitChannel(const std::string& channel) {
  const size_t colon = channel.find(':');
  if (colon == std::string::npos) return {channel, ""};
  return {channel.substr(0, colon), channel.substr(colon + 1)};
}

std::string BackendNote(const ChannelName& channel) {
  if (channel.name == "bench") return "模拟";
  if (channel.name == "socketcan") return "SocketCAN " + channel.argument;
  return channel.name + " " + channel.argument;
}

}  // namespace

bool AdapterLibraries::Simulated(std::string_view kind) const {
  const auto it = backends.find(kind);
  return it != backends.end() && it->second == "模拟";
}

std::string AdapterLibraries::SocketCanInterface(std::string_view kind) const {
  static const std::string kPrefix = "SocketCAN ";
  const auto it = backends.find(kind);
  if (it == backends.end() || it->second.rfind(kPrefix, 0) != 0) return {};
  return it->second.substr(kPrefix.size());
}

AdapterLibraries OpenAdapterLibraries(const AdapterRoutes& routes, CanChannelProvider& channels) {
  using namespace adapter_kind;
  AdapterLibraries libraries;
  auto routeOf = [&](std::string_view kind) {
    const auto it = routes.find(kind);
    return it != routes.end() ? it->second : AdapterRoute{};
  };
  // Libraries imported by ordinal have no names to look up: they always run on a channel.
  auto overChannel = [&](std::string_view kind, auto make, auto& slot) {
    const AdapterRoute route = routeOf(kind);
    const ChannelName channel = SplitChannel(route.channel);
    slot = make(channels, channel.name, channel.argument);
    libraries.backends[std::string(kind)] = BackendNote(channel);
  };
  // By-name libraries: a named vendor library, else a channel.
  auto byName = [&](std::string_view kind, auto load, auto make, auto& slot) {
    const AdapterRoute route = routeOf(kind);
    if (route.library.empty()) return overChannel(kind, make, slot);
    std::string error;
    slot = load(route.library, error);
    libraries.backends[std::string(kind)] = route.library;
    if (!slot) libraries.missing[std::string(kind)] = error;
  };
  overChannel(kPcan, MakePcanOverChannel, libraries.pcan);
  overChannel(kUsbCanFd, MakeCanFdOverChannel, libraries.canFd);
  byName(kCanII, LoadControlCan, MakeControlCanOverChannel, libraries.controlCan);
  byName(kGcanIIC, LoadECanVci, MakeECanOverChannel, libraries.ecan);
  byName(kLanMa, LoadLmUsb, MakeLmUsbOverChannel, libraries.lmUsb);
  return libraries;
}

}  // namespace vornix
