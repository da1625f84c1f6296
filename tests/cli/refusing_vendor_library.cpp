// A ControlCAN library that opens, initialises and starts like a working
// adapter but refuses every frame it is asked to transmit, and never receives
// one: what the command line must report as a failure.
#include <cstdint>

#include "transport/control_can.h"

using vornix::controlcan::VCI_CAN_OBJ;
using vornix::controlcan::VCI_INIT_CONFIG;

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED uint32_t VCI_OpenDevice(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_CloseDevice(uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_InitCAN(uint32_t, uint32_t, uint32_t, VCI_INIT_CONFIG*) { return 1; }
EXPORTED uint32_t VCI_ResetCAN(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_ClearBuffer(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED uint32_t VCI_StartCAN(uint32_t, uint32_t, uint32_t) { return 1; }
EXPORTED int32_t VCI_Transmit(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ*, uint32_t) { return -1; }
EXPORTED int32_t VCI_Receive(uint32_t, uint32_t, uint32_t, VCI_CAN_OBJ*, uint32_t, int32_t) { return 0; }
