#pragma once
// Control lists of the main window that several handlers share.

#include <array>

namespace vornix::main_ids {

inline constexpr int kLogView = 1057;
inline constexpr int kInfoBox = 1003;
inline constexpr int kProgress = 1004;
inline constexpr int kServoId = 1011;
inline constexpr int kAdapterKind = 1113;
inline constexpr int kBaud = 1014;
inline constexpr int kSerialPort = 1133;
inline constexpr int kPassThrough = 1132;
inline constexpr int kHexDisplay = 1134;
inline constexpr int kCanFd = 1086;
inline constexpr int kKwCanFd = 1088;
inline constexpr int kAll = 1074;
inline constexpr int kUseMainId = 1084;
inline constexpr int kScriptCounter = 1080;
inline constexpr int kUpgradeButton = 1007;      // "升级程序"
inline constexpr int kAnglePrintButton = 1019;  // its caption is the angle-printing state
// Our own addition, outside the dialog's numbering: shown while the connection
// runs on the simulated servo bench, so no result is taken for a real servo's.
inline constexpr int kBenchNotice = 2000;
// Also ours: beside the log view, how many received frames the receive ring
// lost because its readers fell behind.
inline constexpr int kRingDropLabel = 2001;
// Also ours: the unit's serial number for its report line, in 基本测试; a
// barcode scanner types into it, and each finished test empties it.
inline constexpr int kSerialNumberEdit = 2010;
// Also ours: beside "全部", every listed servo upgraded at the same time.
inline constexpr int kAllAtOnce = 2028;

// The 56 controls whose texts Setting2.ini keeps, as Edit0..Edit55.
inline constexpr std::array<int, 56> kPersistedControls = {
    1026, 1027, 1028, 1029, 1031, 1032, 1034, 1035, 1037, 1038, 1040, 1041, 1043, 1044,  // manual rows,
    1046, 1047, 1049, 1050,                                                              // data then ID
    1093, 1102, 1112,                                                                    // "Val："
    1001, 1069, 1070, 1079, 1075, 1133, 1014, 1113,                                      //
    1089, 1098, 1107, 1091, 1100, 1110,                                                  // Reg, Sub
    1117, 1120,                                                                          //
    1123, 1124, 1125, 1126, 1127, 1128,                                                  // action rows
    1131, 1135, 1136, 1137, 1138, 1139,                                                  //
    1142, 1143, 1144, 1145, 1146, 1147,                                                  //
    1151,
};
// The first 21 persisted controls take hex text only.
inline constexpr int kHexFilteredCount = 21;

// Enabled only while an adapter is connected.
inline constexpr std::array<int, 20> kConnectionDependent = {
    1005, 1006, 1007, 1011, 1012, 1016, 1019, 1024, 1025, 1030,
    1033, 1036, 1039, 1042, 1045, 1048, 1051, 1058, 1059, 1061,
};
// What starts an operation on the bus: disabled while a sequence of the
// session runs (release 1006 and "全部停止" stay usable).
inline constexpr std::array<int, 31> kStartsBusOperation = {
    1005, 1007, 1011, 1016, 1019, 1024, 1025, 1030, 1033, 1036, 1039, 1042, 1045, 1048, 1051, 1058,
    1059, 1061, 1021, 1022, 1053, 1056, 1063, 1094, 1095, 1103, 1104, 1114, 1115, 1109, 1118,
};
// Disabled at start and on release, never enabled: they have no action.
inline constexpr std::array<int, 2> kNeverEnabled = {1060, 1062};

}  // namespace vornix::main_ids
