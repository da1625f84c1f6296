// The main window's operations on the servos of the bus: the device scan,
// following the selected servo, the ID change, the factory settings and the
// motion and angle-printing commands. Each reads its fields, runs the
// operation and shows the result. The scan, the factory exchange and the ID
// change are sequences of the session, ticked by the window; the scan's
// queries and their 1 ms waits run on its own worker.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/response_state.h"
#include "app/sequence_ticker.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/data_exchange.h"
#include "dialogs/message_sink.h"
#include "ops/field_ranges.h"
#include "ops/id_change.h"
#include "ops/op_texts.h"
#include "ops/safety_stop.h"
#include "ops/script_run_state.h"
#include "session/factory_sequence.h"
#include "session/id_change_sequence.h"
#include "session/scan_sequence.h"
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
  scan_ = std::make_unique<ScanSequence>(*session_, *events_);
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

void CVornixPCToolsDlg::ScanDevices(std::function<void()> then) {
  if (!scan_->Start(clock_.NowUs())) return;
  members_.infoText.clear();
  controls_->SetText(kInfoBox, QString());
  controls_->As<QComboBox>(kServoId)->clear();
  DisableBusControls();
  scanEnded_ = std::move(then);
  ticker_->Run(*scan_, [this] { EndScan(); });
}

void CVornixPCToolsDlg::EndScan() {
  EnableBusControls();
  const ScanResult& result = scan_->Result();
  if (!result.Found()) members_.infoText = QString::fromUtf8(op_texts::kNoDeviceFound);
  MarkDuplicateIds(members_.infoText, result.duplicates);
  if (std::find(result.duplicates.begin(), result.duplicates.end(), members_.selectedServoId) != result.duplicates.end())
    members_.versionText = QString::fromUtf8(op_texts::kDuplicateId);
  UpdateData(false);
  OnRxNotify();  // replies that came after the scan's last look are the dispatcher's
  if (std::function<void()> then = std::exchange(scanEnded_, nullptr)) then();
}

void CVornixPCToolsDlg::OnServoIdSelChange(int index) {
  members_.selectedServoId = controls_->As<QComboBox>(kServoId)->itemText(index).trimmed().toInt();
  ShowSelectedServoIdentity();
}

void CVornixPCToolsDlg::ShowSelectedServoIdentity() {
  const std::string_view text = session_->Roster().Texts().Text(members_.selectedServoId);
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
  if (!idChange_->Start(servo, newId, clock_.NowUs())) return;
  DisableBusControls();
  ticker_->Run(*idChange_, [this] { EndIdChange(); }, session_.get());
}

void CVornixPCToolsDlg::EndIdChange() {
  EnableBusControls();
  const IdChangeResult& result = idChange_->Result();
  members_.selectedServoId = result.servoId;
  members_.versionText = result.confirmed ? QString::fromStdString(result.versionText)
                                          : QString::fromUtf8(op_texts::kIdChangeFailed);
  UpdateData(false);
  if (!idChange_->Cancelled() && !result.linkFailed) ScanDevices();
}

void CVornixPCToolsDlg::RunFactoryOperation(FactoryOperation operation) {
  if (!ReadFields()) return;
  if (!factory_->Start(operation, members_.selectedServoId, clock_.NowUs())) return;
  DisableBusControls();
  ticker_->Run(*factory_, [this] { EndFactoryOperation(); }, session_.get());
}

void CVornixPCToolsDlg::EndFactoryOperation() {
  EnableBusControls();
  const FactoryResult& result = factory_->Result();
  members_.selectedServoId = result.servoId;
  if (result.success && !result.cancelled && !result.linkFailed) ScanDevices();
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
  session_->SendMotion(members_.selectedServoId, direction);
}

void CVornixPCToolsDlg::ToggleAnglePrint() {
  if (!ReadFields()) return;
  const bool plotJugglerOnly = members_.plotJugglerOnly != 0;
  session_->SendStream(plotJugglerOnly ? kAllServos : members_.selectedServoId, !session_->StreamOn(),
                       !plotJugglerOnly);
  ShowStreamState();
}

void CVornixPCToolsDlg::StopAnglePrint() {
  if (!ReadFields()) return;
  session_->SendStream(members_.plotJugglerOnly ? kAllServos : members_.selectedServoId, false, false);
  ShowStreamState();
}

void CVornixPCToolsDlg::ShowStreamState() {
  controls_->SetText(kAnglePrintButton, session_->StreamOn() ? kAnglePrintOn : kAnglePrintOff);
}

void CVornixPCToolsDlg::StopAllServos() {
  session_->StopAll();
  ticker_->Poke();  // the cancelled sequence ends, and its controls come back
  // A script run was cancelled with it; its streams are already off.
  if (Script().running.exchange(false)) ShowScriptStopped();
  ShowStreamState();
}

void CVornixPCToolsDlg::ForgetServoActivity() {
  session_->ForgetActivity();
  ShowStreamState();
}

}  // namespace vornix
