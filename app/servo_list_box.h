#pragma once
// The servo-ID box 1011 and the info box text as the identity decoder lists
// the servos that answered.

#include "rx/device_info_reply.h"

namespace vornix {

class CVornixPCToolsDlg;

class ServoListBox : public ServoListing {
 public:
  explicit ServoListBox(CVornixPCToolsDlg& window) : window_(window) {}

  bool IsListed(int servoId) const override;
  void AppendInfoLine(std::string_view line) override;
  void AddServo(int servoId) override;
  void FirstServoListed() override;

 private:
  CVornixPCToolsDlg& window_;
};

}  // namespace vornix
