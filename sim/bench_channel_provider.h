#pragma once
// Makes bench channels: the name "bench" with, as argument, the path of a
// bench file (empty: the built-in bench of servos 1, 2 and 3). Each channel
// gets a bench of its own.

#include <string>
#include <string_view>

#include "transport/can_channel.h"

namespace vornix::sim {

class BenchChannelProvider : public CanChannelProvider {
 public:
  static constexpr std::string_view kName = "bench";

  // Null for another name, or when the bench file cannot be read; then
  // LastError() says why.
  std::unique_ptr<CanChannel> Create(const std::string& name, const std::string& argument) override;
  const std::string& LastError() const { return lastError_; }

 private:
  std::string lastError_;
};

}  // namespace vornix::sim
