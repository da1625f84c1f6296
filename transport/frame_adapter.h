#pragma once
// What carries frames to and from the bus for the connected adapter kind.

#include "transport/frame.h"

namespace vornix {

class FrameAdapter {
 public:
  virtual ~FrameAdapter() = default;
  // Packs the frame for the adapter and hands it over; true when the adapter took it.
  virtual bool AdapterTransmit(const CanFrame& frame) = 0;
  // The most data bytes one frame carries whole; the packing of a longer frame
  // would cut it.
  virtual int MaxDataLength() const { return kMaxFrameData; }
};

}  // namespace vornix
