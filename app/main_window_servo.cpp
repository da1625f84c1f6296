// The main window's operations on the servos of the bus: the device scan,
// following the selected servo, the ID change, the factory settings and the
// motion and angle-printing commands. Each reads its fields, runs the
// operation on the user-interface thread (which it blocks with the waits the
// servos need, so the dispatcher never takes the answers it reads from the
// ring) and shows the result.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/data_exchange.h"
#include "dialogs/message_sink.h"
#include "ops/field_ranges.h"
#include "ops/id_change.h"
#include "ops/safety_stop.h"
#include "ops/op_texts.h"
#include "ops/scan.h"
#include "servo/frames.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kScanButton = 1005;
constexpr int kNewIdEdit = 1015;
constexpr int kSetIdButton = 1016;
constexpr int kReverseButton = 1021;
constexpr int kForwardButton = 1022;
constexpr int kStopButton = 1023;
constexpr int kSaveFactoryButton = 1053;
constexpr int kRestoreFactoryButton = 1056;
constexpr int kRestartButton = 1063;

// An ID two servos answered under: its identity line says so instead of
// showing a text that belongs to neither.
void MarkDuplicateIds(QString& info, const std::vector<int>& duplicates) {
  const QString mark = QString::fromUtf8(op_texts::kDuplicateId);
  QStringList lines = info.split(QStringLiteral("\r\n"));
  for (int id : duplicates) {
    const QString servo = QString::asprintf(" %02x:", id);
    bool marked = false;
    for (QString& line : lines) {
      if (line.mid(2, servo.size()) != servo) continue;
      line = line.left(2 + servo.size()) + mark;
      marked = true;
    }
    if (!marked) lines.insert(lines.size() - 1, QString::asprintf("00 %02x:", id) + mark);
  }
  info = lines.join(QStringLiteral("\r\n"));
}

const QString kAnglePrintOff = QStringLiteral("开始角度打印");
const QString kAnglePrintOn = QStringLiteral("停止角度打印");

}  // namespace

void CVornixPCToolsDlg::ConnectServoHandlers() {
  auto click = [this](int id, auto handler) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  click(kScanButton, [this] { ScanDevices(); });
  click(kSetIdButton, [this] { ChangeServoId(); });
  click(kRestoreFactoryButton, [this] { RunFactoryOperation(FactoryOperation::Restore); });
  click(kSaveFactoryButton, [this] { RunFactoryOperation(FactoryOperation::Save); });
  click(kRestartButton, [this] { RestartServo(); });
  click(kForwardButton, [this] { SendMotion(MotionDirection::Forward); });
  click(kStopButton, [this] { SendMotion(MotionDirection::Stopped); });
  click(kReverseButton, [this] { SendMotion(MotionDirection::Reverse); });
  click(kAnglePrintButton, [this] { ToggleAnglePrint(); });
  // "清除数据" (1020) of the basic group has no action.
  auto* servoBox = controls_->As<QComboBox>(kServoId);
  connect(servoBox, &QComboBox::activated, this, &CVornixPCToolsDlg::OnServoIdSelChange);
  connect(servoBox->lineEdit(), &QLineEdit::textEdited, this, [this] { OnServoIdEditChange(); });
}

void CVornixPCToolsDlg::ScanDevices() {
  members_.infoText.clear();
  controls_->SetText(kInfoBox, QString());
  controls_->As<QComboBox>(kServoId)->clear();
  const ScanResult result = vornix::ScanDevices(Operation(), responses_->identityTexts, responses_->servoList, *events_);
  if (!result.Found()) members_.infoText = QString::fromUtf8(op_texts::kNoDeviceFound);
  MarkDuplicateIds(members_.infoText, result.duplicates);
  if (std::find(result.duplicates.begin(), result.duplicates.end(), members_.selectedServoId) != result.duplicates.end())
    members_.versionText = QString::fromUtf8(op_texts::kDuplicateId);
  UpdateData(false);
}

void CVornixPCToolsDlg::OnServoIdSelChange(int index) {
  members_.selectedServoId = controls_->As<QComboBox>(kServoId)->itemText(index).trimmed().toInt();
  ShowSelectedServoIdentity();
}

void CVornixPCToolsDlg::ShowSelectedServoIdentity() {
  const std::string_view text = responses_->identityTexts.Text(members_.selectedServoId);
  members_.versionText = QString::fromLatin1(text.data(), qsizetype(text.size()));
  UpdateData(false);
  UpdateData(true);
  CheckExpectedId();
  CheckExpectedVersion();
}

void CVornixPCToolsDlg::ChangeServoId() {
  // Only the two IDs are read here, without the range check of the new ID:
  // the operation refuses what it cannot send in its own words.
  int servo = members_.selectedServoId, newId = members_.newServoId;
  if (!ExchangeData(*controls_, {Binding::Integer(kServoId, servo), Binding::Integer(kNewIdEdit, newId)},
                    ExchangeDirection::FromControls, messages_, this))
    return;
  members_.selectedServoId = servo;
  members_.newServoId = newId;
  const IdChangeResult result = vornix::ChangeServoId(Operation(), servo, newId, *events_);
  if (result.refused) return;
  members_.selectedServoId = result.servoId;
  members_.versionText = result.confirmed ? QString::fromStdString(result.versionText)
                                          : QString::fromUtf8(op_texts::kIdChangeFailed);
  UpdateData(false);
  ScanDevices();
}

void CVornixPCToolsDlg::RunFactoryOperation(FactoryOperation operation) {
  if (!ReadFields()) return;
  const FactoryResult result =
      RunFactoryExchange(Operation(), operation, members_.selectedServoId, factoryCode_, *events_);
  members_.selectedServoId = result.servoId;
  if (result.success) ScanDevices();
  UpdateData(false);
}

void CVornixPCToolsDlg::RestartServo() {
  if (!ReadFields() || !ServoAddressable(members_.selectedServoId, *events_)) return;
  SendRestart(Operation(), members_.selectedServoId);
}

void CVornixPCToolsDlg::SendMotion(MotionDirection direction) {
  if (!ReadFields()) return;
  // A stop may go to every servo; a turn goes to one.
  if (direction != MotionDirection::Stopped && !ServoAddressable(members_.selectedServoId, *events_)) return;
  if (!field_range::kCommandServo.Holds(members_.selectedServoId) && members_.selectedServoId != kAllServos) {
    events_->Message(OutOfRangeText(field_range::kCommandServo));
    return;
  }
  motion_ = {direction, 0};  // every motion command starts the one-key test phase again
  motionServo_ = members_.selectedServoId;
  vornix::SendMotion(Operation(), members_.selectedServoId, direction);
}

void CVornixPCToolsDlg::ToggleAnglePrint() {
  if (!ReadFields()) return;
  const bool plotJugglerOnly = members_.plotJugglerOnly != 0;
  const int target = plotJugglerOnly ? kAllServos : members_.selectedServoId;
  const bool start = controls_->Text(kAnglePrintButton) == kAnglePrintOff;
  SendAnglePrint(Operation(), target, start);
  controls_->SetText(kAnglePrintButton, start ? kAnglePrintOn : kAnglePrintOff);
  responses_->anglePrinting = start && !plotJugglerOnly;
  streamTarget_ = start ? std::optional<int>(target) : std::nullopt;
}

void CVornixPCToolsDlg::StopAllServos() {
  std::vector<int> listed;
  auto* box = controls_->As<QComboBox>(kServoId);
  for (int i = 0; i < box->count(); ++i)
    if (std::optional<int> id = ParseDialogInteger(box->itemText(i))) listed.push_back(*id);
  StopAll(Operation(), listed);
  ForgetServoActivity();
}

void CVornixPCToolsDlg::ForgetServoActivity() {
  motion_.direction = MotionDirection::Stopped;
  streamTarget_.reset();
  responses_->anglePrinting = false;
  controls_->SetText(kAnglePrintButton, kAnglePrintOff);
}

}  // namespace vornix
