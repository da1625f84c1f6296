/*
 * Hands the command line to the application object and returns its result as the exit status.
 */
#include "app/application.h"

int main(int argc, char** argv) {
  vornix::CVornixPCToolsApp app;
  return app.Run(argc, argv);
}
