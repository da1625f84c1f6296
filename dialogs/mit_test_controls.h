#pragma once
// The controls of the MIT protocol test dialog (dialog 132).

#include <array>
#include <span>

#include "dialogs/control_table.h"

namespace vornix::mit_ids {

// Minimum, maximum and target edits of P, V, T, KP, KD.
inline constexpr int kChannelEdits[5][3] = {
    {1090, 1091, 1092}, {1093, 1094, 1095}, {1096, 1097, 1098}, {1099, 1100, 1101}, {1102, 1103, 1104}};
inline constexpr int kCommandText = 1105;
inline constexpr int kTwoPi = 1106;
inline constexpr int kExpectedPosition = 1107;
inline constexpr int kRange1 = 1114;
inline constexpr int kRange2 = 1115;
inline constexpr int kStopAngle = 1117;
inline constexpr int kMotionStyle = 1113;
inline constexpr int kInterval = 1017;
inline constexpr int kLoop = 1112;
inline constexpr int kVelocityFeedForward = 1110;
inline constexpr int kTorqueFeedForward = 1111;

inline constexpr int kMotionButton = 1089;
inline constexpr int kEnterButton = 1087;
inline constexpr int kExitButton = 1088;
inline constexpr int kLeaveButton = 1;  // "退出测试"
inline constexpr int kExpectedPositionButton = 1108;
inline constexpr int kForcedPositionButton = 1086;
inline constexpr int kSineButton = 1083;

// The nineteen float-filtered edits, in the order Mitexe.ini keeps them (Edit0..Edit18).
inline constexpr std::array<int, 19> kPersistedEdits = {1092, 1095, 1098, 1101, 1104, 1090, 1093, 1096, 1099, 1102,
                                                        1091, 1094, 1097, 1100, 1103, 1107, 1114, 1115, 1117};

}  // namespace vornix::mit_ids

namespace vornix {

std::span<const GroupSpec> MitTestGroups();
std::span<const ControlSpec> MitTestControls();

}  // namespace vornix
