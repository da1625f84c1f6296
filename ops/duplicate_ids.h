#pragma once
// Two servos that answer under one ID: their identity segments interleave
// (an index comes again before the last segment) or one identity follows the
// other (segments after a complete identity). Either way the joined text
// belongs to neither, so the scan marks the ID instead of listing it.

#include <array>
#include <vector>

#include "transport/frame.h"

namespace vornix {

class DuplicateIdWatch {
 public:
  // Looks at one identity reply (data byte 0 F0, byte 1 the segment).
  void See(const FrameRecord& reply);
  // The IDs seen answering twice, in ascending order.
  std::vector<int> Duplicates() const;

 private:
  struct Answers {
    int lastIndex = -1;
    bool complete = false;
    bool twice = false;
  };
  std::array<Answers, 256> answers_{};
};

}  // namespace vornix
