/*
 * Runs a dialog of twelve angle edits, three per leg, and sends one leg at a time. The constructor
 * builds the controls, connects the buttons and calls OnInitDialog, which shows the default angles
 * and then restores saved texts. A leg's button reads all the edits into fields_, checks that
 * leg's angles in the chosen unit and passes them to SetLegAngles. Closing the dialog saves the
 * edit texts.
 */
#include "dialogs/dog_set_angle.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>

#include "dialogs/control_table.h"
#include "dialogs/float_edit.h"
#include "dialogs/message_sink.h"
#include "dialogs/persisted_texts.h"
#include "dialogs/servo_dialog_host.h"
#include "dialogs/settings_folder.h"
#include "ops/op_texts.h"

namespace vornix {
namespace {

// The edits of each leg, for the servos 1, 2, 3, and its button.
constexpr int kLegEdits[kLegs][kLegJoints] = {
    {1119, 1017, 1120}, {1122, 1018, 1123}, {1125, 1019, 1126}, {1128, 1020, 1129}};
// In the same leg order as kLegEdits: the button at index 2, 1127, sends the edits in row 2.
constexpr int kLegButtons[kLegs] = {1121, 1124, 1127, 1130};
constexpr int kRadiansBox = 1131;
// SetAngle.ini keeps the twelve edits as Edit0..Edit11, leg by leg.
constexpr std::array<int, 12> kPersistedEdits = {1119, 1017, 1120, 1122, 1018, 1123,
                                                 1125, 1019, 1126, 1128, 1020, 1129};

constexpr GroupSpec kGroups[] = {
    {"frontLeft", "左前", 0, 0, 1, 1}, {"frontRight", "右前", 0, 1, 1, 1}, {"rearLeft", "左后", 1, 0, 1, 1},
    {"rearRight", "右后", 1, 1, 1, 1}, {"unit", "", 2, 0, 1, 2},
};

// Expands to the seven controls of one leg: three rows of label and edit, then a button across
// both columns. The edit IDs must be given in servo order, as in kLegEdits.
#define VORNIX_LEG(group, a, b, c, button)                                         \
  {kNoControlId, ControlKind::Label, "ID1：", group, 0, 0, 1, true, false, 0},     \
      {a, ControlKind::Edit, "", group, 0, 1, 1, true, false, 90},                 \
      {kNoControlId, ControlKind::Label, "ID2：", group, 1, 0, 1, true, false, 0}, \
      {b, ControlKind::Edit, "", group, 1, 1, 1, true, false, 90},                 \
      {kNoControlId, ControlKind::Label, "ID3：", group, 2, 0, 1, true, false, 0}, \
      {c, ControlKind::Edit, "", group, 2, 1, 1, true, false, 90}, {               \
    button, ControlKind::Button, "设置", group, 3, 0, 2, true, false, 0            \
  }

constexpr ControlSpec kControls[] = {
    VORNIX_LEG("frontLeft", 1119, 1017, 1120, 1121),
    VORNIX_LEG("frontRight", 1122, 1018, 1123, 1124),
    VORNIX_LEG("rearLeft", 1125, 1019, 1126, 1127),
    VORNIX_LEG("rearRight", 1128, 1020, 1129, 1130),
    {kRadiansBox, ControlKind::CheckBox, "弧度", "unit", 0, 0, 1, true, false, 0},
};
#undef VORNIX_LEG

}  // namespace

DogSetAngle::DogSetAngle(ServoDialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host), controls_(std::make_unique<ControlTable>(this, kGroups, kControls)) {
  setWindowTitle(QStringLiteral("狗关节设置"));
  for (int leg = 0; leg < kLegs; ++leg)
    connect(controls_->As<QAbstractButton>(kLegButtons[leg]), &QAbstractButton::clicked, this,
            [this, leg] { OnSetLeg(leg); });
  // clicked reports user clicks but not SetChecked, so OnInitDialog has to set radians_ itself.
  connect(controls_->As<QAbstractButton>(kRadiansBox), &QAbstractButton::clicked, this,
          [this](bool on) { radians_ = on; });
  OnInitDialog();
}

// Defined here because the header only declares ControlTable, and unique_ptr needs the full type
// to delete it.
DogSetAngle::~DogSetAngle() = default;

// The bindings point into fields_, so reading through them changes the dialog's own values. Their
// order decides which bad edit is reported first.
std::vector<Binding> DogSetAngle::Bindings() {
  std::vector<Binding> b;
  for (int leg = 0; leg < kLegs; ++leg)
    for (int k = 0; k < kLegJoints; ++k) b.push_back(Binding::Float(kLegEdits[leg][k], fields_.legs[leg][k]));
  return b;
}

bool DogSetAngle::ReadFields() {
  // ExchangeData stores values as it goes: with a bad tenth edit, nine would already be new. The
  // copy undoes them.
  const DogAngleFields before = fields_;
  if (ExchangeData(*controls_, Bindings(), ExchangeDirection::FromControls, host_.Messages(), this)) return true;
  fields_ = before;
  return false;
}

void DogSetAngle::OnInitDialog() {
  // Defaults go in before the restore at the end, so that a restored text replaces its default.
  // fields_ keeps the defaults until a leg button reads the edits.
  ExchangeData(*controls_, Bindings(), ExchangeDirection::ToControls, host_.Messages(), this);
  host_.StopAnglePrinting();
  for (int id : kPersistedEdits) new CFloatEdit(controls_->As<QLineEdit>(id));
  radians_ = false;
  controls_->SetChecked(kRadiansBox, false);
  settingsPath_ = SettingsFilePath(host_.ExecutableFolder(), QStringLiteral("SetAngle.ini"));
  RestoreControlTexts(*controls_, settingsPath_, kPersistedEdits);
}

void DogSetAngle::OnSetLeg(int leg) {
  // Reads every leg, so an unreadable number in another leg stops this one too.
  if (!ReadFields()) return;
  const AngleUnit unit = radians_ ? AngleUnit::Radians : AngleUnit::Degrees;
  // The result is a joint index within the leg: leg 1 with index 2 puts the focus on edit 1123.
  if (const std::optional<int> bad = FirstBadJointAngle(fields_.legs[leg], unit)) {
    ShowAtControl(*controls_, kLegEdits[leg][*bad], host_.Messages(), this,
                  QString::fromUtf8(op_texts::kValueCannotBeEncoded));
    return;
  }
  // The angles go out as typed, with the unit beside them; nothing is converted here.
  SetLegAngles(OpContext{host_.Bus(), host_.Clock(), nullptr}, fields_.legs[leg], unit);
}

void DogSetAngle::closeEvent(QCloseEvent* event) {
  // Works from the controls rather than fields_, so text typed but never sent is included.
  SaveControlTexts(*controls_, settingsPath_, host_.ExecutableFolder(), kPersistedEdits, host_.Messages(), this);
  QDialog::closeEvent(event);
}

}  // namespace vornix
