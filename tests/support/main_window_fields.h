#pragma once
// Main-window fields that several window tests fill in, by control ID.

namespace vornix {

inline constexpr int kFilePath = 1001;        // the firmware file
inline constexpr int kScriptInterval = 1079;  // ms between a script's frames, 1..1000

}  // namespace vornix
