#include "upgrade/transfer_link.h"

#include "transport/clock.h"

namespace vornix {

void BusTransferLink::Pause(uint32_t us) { busy_wait_us(us); }

}  // namespace vornix
