#pragma once
// What the operations tell, as the command line shows it: messages and the
// outcome kept for the result (and written to stderr for a reader), progress
// as a bar on stderr when it is a terminal. Each report also drains the log
// text the transport writes for the window's log view.

#include <map>
#include <string>
#include <vector>

#include "ops/op_context.h"

namespace vornix::cli {

class CliEvents : public OpEvents {
 public:
  CliEvents(FrameBus& bus, bool echoToStderr);
  ~CliEvents() override;

  void Message(std::string_view text) override;
  void Status(std::string_view text) override;
  void Progress(int percent) override;
  // A line on stderr at each tenth of a servo's transfer, where the bar or the messages go.
  void ServoProgress(int servo, int percent) override;
  void ResultLine(std::string_view line, bool success) override;
  // Ends a bar that is showing.
  void EndProgress();

  std::vector<std::string> messages;
  std::vector<std::string> statuses;
  std::vector<std::string> lines;

 private:
  void Say(std::string_view text);

  FrameBus& bus_;
  bool echo_;
  bool bar_;
  int shown_ = -1;
  std::map<int, int> servoTenths_;  // the last tenth told of each servo
};

}  // namespace vornix::cli
