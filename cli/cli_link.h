#pragma once
// The command line's connection: the options that mean what the window's
// adapter controls mean, Adapters.ini where an option is not given, and the
// adapter opened through the same connect sequence as the window's.

#include <memory>
#include <optional>
#include <string>

#include "app/channel_providers.h"
#include "ops/tested_on.h"
#include "sim/bus_timing.h"
#include "transport/connection.h"
#include "transport/frame_bus.h"

namespace vornix::cli {

struct LinkOptions {
  std::string adapter = "PCAN";  // an adapter box text or its alias
  std::string channel;           // "socketcan:can0", "bench[:FILE]": overrides Adapters.ini
  std::optional<std::string> bench;  // --bench[=FILE]: the in-process simulated bench
  std::string port;              // "485": the serial port
  int baud = 0;                  // the window's baud value
  bool fd = false;               // "CANFD"
  std::string settingsFolder;    // where Adapters.ini is looked for
};

// The adapter box text of a kind given by its text or its ASCII alias
// (pcan, 485 or rs485, can2, usbcanfd, ecat, gcan, lanma); nothing when unknown.
std::optional<std::string> AdapterKindFromName(const std::string& name);
// "pcan|rs485|can2|usbcanfd|ecat|gcan|lanma", for the help text.
std::string AdapterAliases();

class Link {
 public:
  explicit Link(const LinkOptions& options);
  ~Link();
  // Runs the kind's connect sequence; false with `error` set when the adapter
  // or its library could not be opened.
  bool Open(std::string& error);
  void Close();

  FrameBus& Bus() { return bus_; }
  bool Simulated() const;
  // The kind, what answers it and whether that is the bench, for a report line.
  TestedOn Describe() const;
  const std::string& Kind() const { return kind_; }
  // The rates of the link, for reckoning a frame's time on the wire.
  sim::LinkConfig Rates() const;

 private:
  LinkOptions options_;
  std::string kind_;
  FrameBus bus_;
  ChannelProviders channels_;
  std::unique_ptr<Connection> connection_;
  bool open_ = false;
};

}  // namespace vornix::cli
