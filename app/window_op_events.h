#pragma once
// How the main window shows what a servo operation tells: messages as message
// boxes, the outcome in status label 1008, progress in bar 1004, an upgrade's
// result lines in the label and the info box.

#include "ops/op_context.h"

namespace vornix {

class CVornixPCToolsDlg;

class WindowOpEvents : public OpEvents {
 public:
  explicit WindowOpEvents(CVornixPCToolsDlg& window) : window_(window) {}
  void Message(std::string_view text) override;
  void Status(std::string_view text) override;
  void Progress(int percent) override;
  void ResultLine(std::string_view line, bool success) override;

 private:
  CVornixPCToolsDlg& window_;
};

}  // namespace vornix
