#pragma once
// Records what the identity decoder lists, in place of the window's boxes.

#include <algorithm>
#include <string>
#include <vector>

#include "rx/device_info_reply.h"

namespace vornix {

class FakeServoListing : public ServoListing {
 public:
  bool IsListed(int servoId) const override {
    ++lookups;
    return std::find(ids.begin(), ids.end(), servoId) != ids.end();
  }
  void AppendInfoLine(std::string_view line) override { info.append(line); }
  void AddServo(int servoId) override { ids.push_back(servoId); }
  void FirstServoListed() override { ++refreshes; }

  std::vector<int> ids;
  std::string info;
  int refreshes = 0;
  mutable int lookups = 0;
};

}  // namespace vornix
