#pragma once
// What carries frames to and from the bus for the connected adapter kind.

#include "transport/frame_carriage.h"

namespace vornix {

class FrameAdapter {
 public:
  virtual ~FrameAdapter() = default;
  // Packs the frame for the adapter and hands it over; true when the adapter took it.
  virtual bool AdapterTransmit(const CanFrame& frame) = 0;
  // The most data bytes one frame carries whole; the packing of a longer frame
  // would cut it.
  virtual int MaxDataLength() const { return kMaxFrameData; }
  // Whether extended identifiers travel, and the largest standard one that does.
  virtual bool CarriesExtendedIds() const { return true; }
  virtual uint32_t LargestStandardId() const { return kLargestStandardId; }
  LinkCapacity Capacity() const { return {MaxDataLength(), CarriesExtendedIds(), LargestStandardId()}; }
};

}  // namespace vornix
