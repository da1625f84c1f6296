#pragma once
// What a command handed to the bus and did not get out: frames the adapter
// refused or the link could not carry whole, and a link lost while it ran.
// Either makes the command a failure, whatever answers it saw.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "transport/frame_bus.h"

namespace vornix::cli {

class SendAccount {
 public:
  // Counts from now on: a loss before the command is not this command's.
  explicit SendAccount(FrameBus& bus);

  // Frames not sent since the account opened.
  uint64_t NotSent() const;
  // Puts "frames_not_sent" and "link_lost" into the document and a line each
  // into the table; true when there was either.
  bool Close(nlohmann::json& document, std::string& table);

 private:
  uint64_t NotSentSinceOpen() const;

  FrameBus& bus_;
  uint64_t notSentBefore_;
};

}  // namespace vornix::cli
