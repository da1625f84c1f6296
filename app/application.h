#pragma once
// The application object: creates the main window, runs it modally and ends
// the process when it closes.

namespace vornix {

class CVornixPCToolsApp {
 public:
  int Run(int argc, char** argv);
};

}  // namespace vornix
