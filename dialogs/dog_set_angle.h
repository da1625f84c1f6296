#pragma once
// The quadruped joint dialog (dialog 135, "狗关节设置"): four legs of three
// joint angles each, in degrees or, with "弧度", radians. A leg's "设置" takes
// the servos out of MIT motor mode and sends its three angles to the servos
// with IDs 1, 2 and 3. The twelve edits are kept in SetAngle.ini when the
// dialog is closed by its close box; Escape keeps nothing.

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

#include "dialogs/data_exchange.h"
#include "ops/joint_angles.h"

namespace vornix {

class ControlTable;
class ServoDialogHost;

inline constexpr int kLegs = 4;
using LegAngles = std::array<float, kLegJoints>;

struct DogAngleFields {
  // "左前", "右前", "左后", "右后", each for the servos 1, 2, 3; in degrees.
  std::array<LegAngles, kLegs> legs = {{{15, 0, 318}, {-15, 0, -318}, {-15, 180, 318}, {15, -180, -318}}};
};

class DogSetAngle : public QDialog {
  Q_OBJECT
 public:
  DogSetAngle(ServoDialogHost& host, QWidget* parent = nullptr);
  ~DogSetAngle() override;

  ControlTable& Controls() { return *controls_; }
  const DogAngleFields& Fields() const { return fields_; }
  const QString& SettingsPath() const { return settingsPath_; }
  bool Radians() const { return radians_; }

  // "设置" of leg 0..3.
  void OnSetLeg(int leg);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::vector<Binding> Bindings();
  bool ReadFields();
  void OnInitDialog();

  ServoDialogHost& host_;
  std::unique_ptr<ControlTable> controls_;
  DogAngleFields fields_;
  QString settingsPath_;
  bool radians_ = false;  // "弧度"
};

}  // namespace vornix
