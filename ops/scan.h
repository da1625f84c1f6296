#pragma once
// The device scan: one identity query to each ID from 1 to 255, the answers
// joined into identity texts as they arrive, then the scan-end frame.

#include <cstdint>
#include <optional>
#include <vector>

#include "ops/op_context.h"
#include "rx/device_info_reply.h"

namespace vornix {

struct ScanResult {
  std::vector<int> servos;                 // in the order they were listed
  std::vector<int> duplicates;             // IDs two servos answered under (listed, but their text is neither's)
  std::optional<int64_t> sendTimeoutUs;    // the scan stopped at a send that took this long
  bool cancelled = false;
  bool Found() const { return !servos.empty(); }
};

// Lists every servo whose identity completes through `listing` (which the
// identity decoder also tells about the first one) and keeps its text in
// `texts`. A send slower than the limit is reported through `events` and ends
// the queries; the scan-end frame still goes out.
ScanResult ScanDevices(const OpContext& context, IdentityTextTable& texts, ServoListing& listing, OpEvents& events);

// The servos a scan lists when nothing else keeps them: the command line's listing.
class CollectedServos : public ServoListing {
 public:
  bool IsListed(int servoId) const override;
  void AppendInfoLine(std::string_view) override {}
  void AddServo(int servoId) override { servos.push_back(servoId); }
  void FirstServoListed() override {}

  std::vector<int> servos;
};

}  // namespace vornix
