#pragma once
// Why a link could not be opened, in words that say what to do: the system's
// error for a serial port, and the state of a SocketCAN interface.

#include <string>
#include <string_view>

#include "transport/adapter_libraries.h"

namespace vornix {

// The cause of a failed serial open (`error` an errno value), CR LF separated:
// the system's text, then the remedy the user needs.
std::string SerialOpenFailureText(int error);

// What keeps a SocketCAN interface from carrying the connection (missing,
// not CAN, down, not CAN FD capable when CAN FD is asked for), with the
// command that mends it; empty when the system shows nothing wrong.
std::string SocketCanProblem(const std::string& interface, bool fdWanted,
                             const std::string& netClassFolder = "/sys/class/net");

// After a refused connect of `kind`: what is wrong with the SocketCAN
// interface that answers it (no CAN in the kernel, or SocketCanProblem);
// empty when another backend answers the kind or nothing is known.
std::string SocketCanConnectCause(const AdapterLibraries& libraries, std::string_view kind, bool fdWanted);

}  // namespace vornix
