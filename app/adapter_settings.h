#pragma once
// Adapters.ini, beside Setting2.ini: what answers each adapter kind's library
// calls. One section per kind, with either
//   channel=socketcan:can0   a SocketCAN interface (the default for every CAN kind)
//   channel=bench            the simulated servo bench
//   library=/path/lib.so     a vendor's own Linux library ("CAN-II", "GCAN-II-C", "蓝马" only)
// It says what code the program loads, so it is written for its owner only (0600).

#include <QString>

#include "transport/adapter_libraries.h"

namespace vornix {

class ProfileFile;

// Reads the routes; a missing file or key keeps the default.
AdapterRoutes ReadAdapterRoutes(const QString& path);
AdapterRoutes ReadAdapterRoutes(const ProfileFile& file);

// Writes the documented file with the defaults when there is none yet.
void WriteDefaultAdapterSettings(const QString& path);

// Writes every kind's route into the file (lines it does not own are kept); false when that fails.
bool WriteAdapterRoutes(const QString& path, const AdapterRoutes& routes);

}  // namespace vornix
