#pragma once
// The MIT protocol test dialog (dialog 132, "MIT协议测试"): drives the servo
// selected in the main window with MIT command frames (motion setpoints,
// motor mode, position) and runs the sine test. Its nineteen float edits are
// kept in Mitexe.ini when it is closed by its close box. The sine test is a
// run of the session's: the dialog starts it with its fields and shows what
// it sent. However the dialog ends (close box, Escape, "退出测试"), a running
// sine test is stopped first and the servo is taken out of motor mode.

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "dialogs/data_exchange.h"
#include "ops/mit_command.h"
#include "ops/mit_sine.h"
#include "session/mit_sine_run.h"

namespace vornix {

class ControlTable;
class ServoDialogHost;

struct MitTestFields {
  MitChannels channels = DefaultMitChannels();
  QString commandText;
  float expectedPosition = 0;
  int twoPiLimit = 1;
  float range1 = -3.14f, range2 = 3.14f;
  float stopAngle = 0;
  QString motionStyle = QStringLiteral("中心");
  int intervalMs = 10;
};

class CDialogMitTest : public QDialog {
  Q_OBJECT
 public:
  CDialogMitTest(ServoDialogHost& host, QWidget* parent = nullptr);
  ~CDialogMitTest() override;

  ControlTable& Controls() { return *controls_; }
  const MitTestFields& Fields() const { return fields_; }
  const QString& SettingsPath() const { return settingsPath_; }
  bool SineRunning() const;

  // The buttons.
  void OnMotion();            // 1089 "运动"
  void OnEnterMotor();        // 1087 "进入电机"
  void OnExitMotor();         // 1088 "退出电机"
  void OnLeave();             // 1 "退出测试"
  void OnExpectedPosition();  // 1108 "期望位置"
  void OnForcedPosition();    // 1086 "强制位置设置"
  void OnSine();              // 1083 "仿真"

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  std::vector<Binding> Bindings();
  bool ReadFields();
  void ShowFields();
  void OnInitDialog();
  void ConnectHandlers();
  // Whether the selected servo may get MIT frames (not 0, every servo); a message says why not.
  bool SelectedServoAddressable();
  // Sends one frame to the selected servo and shows it as the command text.
  void SendBytes(const MitBytes& bytes);
  void SendPositionFrame(MitBytes (*frame)(uint16_t code));
  void ShowBadField(int controlId);
  void ApplySineUpdate(const MitSineUpdate& update, unsigned run);
  // Stops a running sine test, sends MitExitMotor; the settings only when asked.
  void EndTest(bool saveSettings);

  ServoDialogHost& host_;
  std::unique_ptr<ControlTable> controls_;
  MitTestFields fields_;
  QString settingsPath_;
  unsigned sineRun_ = 0;  // updates of an earlier run are not shown
  bool closingByBox_ = false;
  bool ended_ = false;
};

}  // namespace vornix
