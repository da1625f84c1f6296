#pragma once
// The main window's dialog template: its groups and every control with its
// numeric ID, kind, caption, place and initial state.

#include <array>
#include <span>

#include "dialogs/control_table.h"

namespace vornix {

std::span<const GroupSpec> MainWindowGroups();
std::span<const ControlSpec> MainWindowControls();

// The edits of the three action rows, six joints each.
inline constexpr std::array<std::array<int, 6>, 3> kActionRows = {{
    {1123, 1124, 1125, 1126, 1127, 1128},
    {1131, 1135, 1136, 1137, 1138, 1139},
    {1142, 1143, 1144, 1145, 1146, 1147},
}};

}  // namespace vornix
