#pragma once
// The bench's end of an RS-485 link: a pseudo-terminal that the tool opens
// as its serial port, or a real serial converter. Both are raw 8N1 and
// non-blocking.

#include <string>

namespace vornix::sim {

struct SerialLink {
  int fd = -1;        // what the bench reads and writes
  int keepOpen = -1;  // the pty's other end, held so reads never fail while no tool is attached
  std::string path;   // what the tool opens
};

bool OpenPseudoTerminal(SerialLink& link, std::string& error);
bool OpenSerialPort(const std::string& path, unsigned baud, SerialLink& link, std::string& error);
void CloseSerialLink(SerialLink& link);

}  // namespace vornix::sim
