/*
 * Accepts only IDs that address a single servo, both ends included.
 */
#include "ops/id_change.h"

namespace vornix {

bool IsAcceptableNewId(int id) { return id >= 1 && id <= 254; }

}  // namespace vornix
