#pragma once
// The 24-byte frame record of the ControlCAN and ECanVci libraries, to and from a frame.

#include "transport/control_can.h"
#include "transport/frame.h"

namespace vornix {

// Send type 1, remote flag 0, extended flag = format; the record holds 8 data
// bytes (the links refuse a longer frame before packing). Time stamp and time flag are 0.
controlcan::VCI_CAN_OBJ PackCanObj(const CanFrame& frame);

// Identifier (4 bytes), format from the extended flag, length and data. Taking
// the format from the record keeps an extended answer (a register frame's)
// extended, so it matches its request. A length above 8 is cut to the 8 bytes
// the record holds.
void UnpackCanObj(const controlcan::VCI_CAN_OBJ& record, CanFrame& buffer);

}  // namespace vornix
