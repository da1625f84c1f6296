/*
 * Holds the plain values behind the main window's controls. CVornixPCToolsDlg ties nearly all of
 * them to control ids in Bindings(), and UpdateData and ReadFields copy them to and from the
 * widgets. Check boxes are kept as int, 0 or 1.
 */
#pragma once
// The main window's members bound to controls, with their initial values.

#include <QString>
#include <array>

namespace vornix {

// The initial values are what the controls show first: OnInitDialog writes them out before the
// saved settings are restored over them.
struct MainMembers {
  QString firmwarePath;                                            // 1001
  QString infoText;                                                // 1003, the info box
  int selectedServoId = 0;                                         // 1011
  // The binding accepts 1 to 255, while expectedId also allows 0.
  int newServoId = 1;                                              // 1015, 1..255
  QString versionText;                                             // 1017
  QString cycleData;                                               // 1052
  int expectedId = 1;                                              // 1069, 0..255
  QString expectedVersion;                                         // 1070
  int allServos = 0;                                               // 1074 "全部"
  int allAtOnce = 0;                                               // "同时升级": with "全部", every servo at once
  int scriptInterval = 10;                                         // 1079, 1..1000
  QString scriptPath;                                              // 1075
  // Written to its label once during opening and absent from Bindings(), so a data exchange leaves
  // it alone.
  QString scriptCounterText = QStringLiteral("总xxx行当前xxx行");  // 1080
  int useMainId = 1;                                               // 1084 "使用主ID"
  int plotJugglerOnly = 0;                                         // 1087 "仅plotjuggler"
  int dynamicDisplay = 1;                                          // 1085 "动态显示"
  // The kind is identified by its text; the window compares such texts, for example 485, to decide
  // which fields to enable.
  QString adapterKind = QStringLiteral("CAN-II");                  // 1113
  // Choosing 485 while this field reads 0 puts 115200 into the control.
  int baud = 0;                                                    // 1014
  int passThrough = 0;                                             // 1132 "透传"
  QString serialPort;                                              // 1133
  int hexDisplay = 0;                                              // 1134 "HEX"
  int canFd = 0;                                                   // 1086 "CANFD"
  int kwCanFd = 0;                                                 // 1088 "KW_CANFD"
  // Index i of registerNumber, registerSub and registerValue belongs to the same row: index 0 is
  // controls 1089, 1091 and 1093.
  std::array<int, 3> registerNumber{1, 2, 3};                      // 1089, 1098, 1107
  std::array<int, 3> registerSub{0, 0, 0};                         // 1091, 1100, 1110
  std::array<QString, 3> registerValue;                            // 1093, 1102, 1112
  // Three rows of six integers, bound one by one through kActionRows, which must keep the same
  // shape.
  std::array<std::array<int, 6>, 3> actionRows{};                  // 1123.., 1131.., 1142..
  int globalSpeed = 5000;                                          // 1117
  int globalForce = 2000;                                          // 1120
  QString motionMode;                                              // 1151
};

}  // namespace vornix
