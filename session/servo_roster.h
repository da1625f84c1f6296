#pragma once
// The servos a scan or a stray identity reply listed, in the order they were
// listed, with their identity texts. What the front end shows of them (the
// servo-ID box, the info box) follows through its own listing.

#include <vector>

#include "rx/device_info_reply.h"
#include "rx/identity_text_table.h"

namespace vornix {

// For a front end that shows no list (the command line).
class UnshownListing : public ServoListing {
 public:
  bool IsListed(int) const override { return false; }
  void AppendInfoLine(std::string_view) override {}
  void AddServo(int) override {}
  void FirstServoListed() override {}
};

class ServoRoster : public ServoListing {
 public:
  // `view` shows the list; a front end without one passes a listing that shows nothing.
  explicit ServoRoster(ServoListing& view) : view_(view) {}

  bool IsListed(int servoId) const override;
  void AppendInfoLine(std::string_view line) override { view_.AppendInfoLine(line); }
  void AddServo(int servoId) override;
  void FirstServoListed() override { view_.FirstServoListed(); }

  // A new scan starts from an empty list; the identity texts stay until replaced.
  void Clear() { servos_.clear(); }
  const std::vector<int>& Servos() const { return servos_; }
  IdentityTextTable& Texts() { return texts_; }
  const IdentityTextTable& Texts() const { return texts_; }

 private:
  ServoListing& view_;
  std::vector<int> servos_;
  IdentityTextTable texts_;
};

}  // namespace vornix
