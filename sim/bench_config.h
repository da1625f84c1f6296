#pragma once
// The bench: the servos on one bus and the bus's own timing. Read from a
// small text file (format in sim/README.md), or the built-in default bench.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/servo_config.h"

namespace vornix::sim {

struct BenchConfig {
  uint32_t latencyUs = 300;  // from the end of a request to the start of the reply
  bool bitTiming = true;     // frames take their time on the wire
  uint32_t maxQueuedFrames = 4096;
  // The bus clock stands still for as long as the bench itself is late waking
  // a reader that sleeps until a frame falls due, so every frame reaches the
  // tool at its modelled bus time and bus time shows only the tool's own
  // reaction. Off, the bus runs on the wall clock alone.
  bool onTimeDelivery = false;
  std::vector<ServoConfig> servos;

  bool operator==(const BenchConfig&) const = default;
};

// Servos 1, 2 and 3 with their own identity texts, no faults.
BenchConfig DefaultBenchConfig();

// Parses the text of a bench file; on failure returns false with `error`
// naming the line.
bool ParseBenchConfig(const std::string& text, BenchConfig& config, std::string& error);

// Reads a bench file; an empty path gives the default bench. Only a regular
// file is read: a FIFO or device named by mistake is refused, not waited on.
bool LoadBenchConfig(const std::string& path, BenchConfig& config, std::string& error);

}  // namespace vornix::sim
