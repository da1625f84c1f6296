#include "dialogs/mit_test_controls.h"

namespace vornix {
namespace {

// The setpoints on the left, the commands below them, the sine test on the right.
constexpr GroupSpec kGroups[] = {
    {"channels", "", 0, 0, 1, 1},
    {"commands", "", 1, 0, 1, 1},
    {"sine", "正弦调试", 0, 1, 2, 1},
};

constexpr int kEdit = 80;

// id, kind, caption, group, row, column, column span, enabled, checked, width.
constexpr ControlSpec kControls[] = {
    {kNoControlId, ControlKind::Label, "P最小：", "channels", 0, 0, 1, true, false, 0},
    {1090, ControlKind::Edit, "-12.5664", "channels", 0, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "最大：", "channels", 0, 2, 1, true, false, 0},
    {1091, ControlKind::Edit, "12.5664", "channels", 0, 3, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "目标(rad)：", "channels", 0, 4, 1, true, false, 0},
    {1092, ControlKind::Edit, "0", "channels", 0, 5, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "V最小：", "channels", 1, 0, 1, true, false, 0},
    {1093, ControlKind::Edit, "-30", "channels", 1, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "最大：", "channels", 1, 2, 1, true, false, 0},
    {1094, ControlKind::Edit, "30", "channels", 1, 3, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "目标(rad/s)：", "channels", 1, 4, 1, true, false, 0},
    {1095, ControlKind::Edit, "0", "channels", 1, 5, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "T最小：", "channels", 2, 0, 1, true, false, 0},
    {1096, ControlKind::Edit, "-30", "channels", 2, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "最大：", "channels", 2, 2, 1, true, false, 0},
    {1097, ControlKind::Edit, "30", "channels", 2, 3, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "目标(Nm)：", "channels", 2, 4, 1, true, false, 0},
    {1098, ControlKind::Edit, "0", "channels", 2, 5, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "KP最小：", "channels", 3, 0, 1, true, false, 0},
    {1099, ControlKind::Edit, "0", "channels", 3, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "最大：", "channels", 3, 2, 1, true, false, 0},
    {1100, ControlKind::Edit, "500", "channels", 3, 3, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "目标(N.m/rad)：", "channels", 3, 4, 1, true, false, 0},
    {1101, ControlKind::Edit, "0", "channels", 3, 5, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "KD最小：", "channels", 4, 0, 1, true, false, 0},
    {1102, ControlKind::Edit, "0", "channels", 4, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "最大：", "channels", 4, 2, 1, true, false, 0},
    {1103, ControlKind::Edit, "100", "channels", 4, 3, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "目标(N.m.s/rad)：", "channels", 4, 4, 1, true, false, 0},
    {1104, ControlKind::Edit, "0", "channels", 4, 5, 1, true, false, kEdit},
    // Commands
    {kNoControlId, ControlKind::Label, "指令：", "commands", 0, 0, 1, true, false, 0},
    {1105, ControlKind::Edit, "", "commands", 0, 1, 4, true, false, 0},
    {1106, ControlKind::CheckBox, "2PI", "commands", 0, 5, 1, true, true, 0},
    {1107, ControlKind::Edit, "0", "commands", 1, 0, 2, true, false, kEdit},
    {1108, ControlKind::Button, "期望位置", "commands", 1, 2, 1, true, false, 0},
    {1086, ControlKind::Button, "强制位置设置", "commands", 1, 3, 1, true, false, 0},
    {1087, ControlKind::Button, "进入电机", "commands", 2, 0, 1, true, false, 0},
    {1088, ControlKind::Button, "退出电机", "commands", 2, 1, 1, true, false, 0},
    {1089, ControlKind::Button, "运动", "commands", 2, 2, 1, true, false, 0},
    {1, ControlKind::Button, "退出测试", "commands", 2, 5, 1, true, false, 0},
    // 正弦调试
    {kNoControlId, ControlKind::Label, "运动范围(rad):", "sine", 0, 0, 2, true, false, 0},
    {1114, ControlKind::Edit, "-3.14", "sine", 1, 0, 1, true, false, kEdit},
    {1115, ControlKind::Edit, "3.14", "sine", 1, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "停止角度:", "sine", 2, 0, 1, true, false, 0},
    {1117, ControlKind::Edit, "0", "sine", 2, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "运动方式:", "sine", 3, 0, 1, true, false, 0},
    {1113, ControlKind::ComboList, "中心\n单边", "sine", 3, 1, 1, true, false, kEdit},
    {kNoControlId, ControlKind::Label, "指令间隔(ms):", "sine", 4, 0, 1, true, false, 0},
    {1017, ControlKind::Edit, "10", "sine", 4, 1, 1, true, false, kEdit},
    {1112, ControlKind::CheckBox, "循环", "sine", 5, 0, 1, true, false, 0},
    {1110, ControlKind::CheckBox, "速度前馈", "sine", 5, 1, 1, true, false, 0},
    {1111, ControlKind::CheckBox, "力矩前馈", "sine", 6, 0, 1, true, false, 0},
    {1083, ControlKind::Button, "仿真", "sine", 6, 1, 1, true, false, 0},
};

}  // namespace

std::span<const GroupSpec> MitTestGroups() { return kGroups; }
std::span<const ControlSpec> MitTestControls() { return kControls; }

}  // namespace vornix
