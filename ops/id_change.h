#pragma once
// Giving a servo a new bus ID: the request, the confirmation with the code
// the servo answered, and an identity query under the new ID (the change
// itself is a sequence of the session).

#include <string>


namespace vornix {

struct IdChangeResult {
  bool refused = false;   // the new ID was not 1..254, or the servo not 1..255: nothing was sent
  // The servo answered the confirmation, and then the identity query, under its
  // new ID, each after the frame it answers.
  bool confirmed = false;
  int servoId = 0;         // the servo's ID afterwards: the confirming reply's, else the one asked
  std::string versionText;  // "%02x.%02x.%02x.%02x" of the confirming reply
  bool linkFailed = false;  // a frame refused or the link lost ended it: not confirmed, and no scan follows
};

// A new ID whose low byte addresses every servo (0) or none (255) must never
// go out, so only 1..254 are accepted.
bool IsAcceptableNewId(int id);

}  // namespace vornix
