// The main window's production tests: the one-key test (1061) and the lock
// tests (1058, 1059), sequences of the session that the window starts, ticks
// and shows (the rotation half fed by the dispatcher), the expected ID and
// version checks (1069, 1070) and the per-unit report. Verdicts are shown as
// label colours; a label is repainted by setting its text again.

#include <QAbstractButton>
#include <QLineEdit>
#include <ctime>

#include "app/label_state.h"
#include "app/sequence_ticker.h"
#include "app/window_op_events.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/production_info_dialog.h"
#include "app/version.h"
#include "app/response_state.h"
#include "app/window_op_events.h"
#include "dialogs/control_table.h"
#include "dialogs/data_exchange.h"
#include "dialogs/settings_folder.h"
#include "ops/field_ranges.h"
#include "ops/one_key_verdict.h"
#include "ops/op_texts.h"
#include "ops/test_report.h"
#include "ops/tested_on.h"
#include "transport/connection.h"

namespace vornix {

using namespace main_ids;

namespace {

constexpr int kLockPlusButton = 1058;
constexpr int kLockMinusButton = 1059;
constexpr int kOneKeyButton = 1061;
constexpr int kDirectionLabel = 1064;
constexpr int kSensorLabel = 1065;
constexpr int kLockPlusLabel = 1066;
constexpr int kLockMinusLabel = 1067;
constexpr int kOverallLabel = 1068;
constexpr int kVersionEdit = 1017;
constexpr int kExpectedIdEdit = 1069;
constexpr int kExpectedVersionEdit = 1070;
constexpr int kExpectedIdLabel = 1071;
constexpr int kExpectedVersionLabel = 1072;

const QString kVerdictText = QString::fromUtf8(op_texts::kVerdictLabel);

}  // namespace

// What the window shows of a running one-key test: verdicts as label
// colours, the stream's state on 1019.
class OneKeyTestOnLabels : public OneKeyTestView {
 public:
  explicit OneKeyTestOnLabels(CVornixPCToolsDlg& window) : w_(window) {}
  void DirectionJudged(uint8_t verdict) override {
    w_.ShowVerdict(kDirectionLabel, verdict);
    // Why, when the shaft turned on after a stop: its wraps alone looked right.
    if (w_.oneKey_->Rotation().StillTurningAfterStop())
      w_.controls_->SetText(kDirectionLabel, QString::fromUtf8(op_texts::kStillTurningAfterStop));
  }
  void SensorJudged(uint8_t verdict, std::string_view text) override {
    w_.SetLabelState(kSensorLabel, verdict);
    // Without figures (a time-out) the label keeps its text and only repaints.
    w_.controls_->SetText(kSensorLabel, text.empty() ? w_.controls_->Text(kSensorLabel)
                                                     : QString::fromUtf8(text.data(), qsizetype(text.size())));
  }
  void LockJudged(LockTarget target, const LockReading& reading) override {
    w_.ShowVerdict(target == LockTarget::Plus178 ? kLockPlusLabel : kLockMinusLabel, reading.verdict);
  }
  void StreamChanged() override { w_.ShowStreamState(); }
  // What the unit says it is now (the roster keeps it): shown in 1017 when
  // it is the selected servo, and checked again.
  void IdentityReported(int servo, std::string_view bytes) override {
    if (servo != w_.members_.selectedServoId) return;
    w_.members_.versionText = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    w_.controls_->SetText(kVersionEdit, w_.members_.versionText);
    w_.CheckExpectedVersion();
  }

 private:
  CVornixPCToolsDlg& w_;
};

void CVornixPCToolsDlg::ConnectProductionTestHandlers() {
  oneKeyView_ = std::make_unique<OneKeyTestOnLabels>(*this);
  oneKey_ = std::make_unique<OneKeyTestSequence>(*session_, *oneKeyView_);
  lockTest_ = std::make_unique<LockTestSequence>(*session_);
  factory_ = std::make_unique<FactoryExchangeSequence>(*session_, factoryCode_, *events_);
  idChange_ = std::make_unique<IdChangeSequence>(*session_, *events_);
  registerRead_ = std::make_unique<RegisterReadSequence>(*session_, *events_);
  responses_->dispatcher.SetRotationTest(oneKey_.get());
  auto click = [this](int id, auto handler) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  click(kOneKeyButton, [this] { StartOneKeyTest(); });
  click(kLockPlusButton, [this] { LockTest(LockTarget::Plus178); });
  click(kLockMinusButton, [this] { LockTest(LockTarget::Minus178); });
}

void CVornixPCToolsDlg::ConnectExpectedValueChecks() {
  connect(controls_->As<QLineEdit>(kExpectedIdEdit), &QLineEdit::textChanged, this, [this] { CheckExpectedId(); });
  connect(controls_->As<QLineEdit>(kExpectedVersionEdit), &QLineEdit::textChanged, this,
          [this] { CheckExpectedVersion(); });
}

void CVornixPCToolsDlg::ShowVerdict(int labelId, uint8_t verdict) {
  SetLabelState(labelId, verdict);
  controls_->SetText(labelId, kVerdictText);
}

void CVornixPCToolsDlg::DisableBusControls() {
  for (int id : kStartsBusOperation) {
    if (!controls_->Widget(id) || !controls_->IsEnabled(id)) continue;
    disabledForSequence_.push_back(id);
    controls_->Enable(id, false);
  }
}

void CVornixPCToolsDlg::EnableBusControls() {
  for (int id : disabledForSequence_) controls_->Enable(id, true);
  disabledForSequence_.clear();
}

void CVornixPCToolsDlg::StartOneKeyTest() {
  if (!ReadFields() || !ServoAddressable(members_.selectedServoId, *events_)) return;
  if (session_->SequenceRunning()) return;
  for (int id : {kDirectionLabel, kSensorLabel, kLockPlusLabel, kLockMinusLabel, kOverallLabel}) ShowVerdict(id, 0);
  DisableBusControls();
  oneKey_->Start(members_.selectedServoId, members_.versionText.toStdString(), oneKeyTimeoutMs_, clock_.NowUs());
  UpdateData(false);
  ticker_->Run(*oneKey_, [this] { EndOneKeyTest(); }, session_.get());
}

void CVornixPCToolsDlg::EndOneKeyTest() {
  EnableBusControls();
  OneKeyTestRecord record = oneKey_->Record();
  // A cancelled test (release, "全部停止") still leaves its line: cancelled, never a pass.
  if (!record.cancelled) {
    if (record.overall == kPass) {
      // A passed unit shows its partial results grey; the sensor label keeps its figures.
      for (int id : {kDirectionLabel, kLockPlusLabel, kLockMinusLabel}) ShowVerdict(id, 0);
      SetLabelState(kSensorLabel, 0);
      controls_->SetText(kSensorLabel, controls_->Text(kSensorLabel));
    }
    ShowVerdict(kOverallLabel, record.overall);
  }
  controls_->SetText(kStatusLabel, QString::fromStdString(OneKeyVerdictText(record)));
  WriteTestReport(record);
  if (!record.cancelled) lastRotationPicture_ = ShowRotationPicture(record);
}

void CVornixPCToolsDlg::LockTest(LockTarget target) {
  if (!ReadFields() || !ServoAddressable(members_.selectedServoId, *events_)) return;
  if (!session_->BeginSequence(members_.selectedServoId)) return;
  session_->OnCancel([this] { lockTest_->Cancel(); });
  DisableBusControls();
  UpdateData(false);
  lockTest_->Start(members_.selectedServoId, target, clock_.NowUs());
  ticker_->Run(*lockTest_, [this] { EndLockTest(); }, session_.get());
}

void CVornixPCToolsDlg::EndLockTest() {
  session_->EndSequence();
  EnableBusControls();
  if (lockTest_->Cancelled()) {
    controls_->SetText(kStatusLabel, QString::fromUtf8(op_texts::kOperationCancelled));
    return;
  }
  const bool plus = lockTest_->Target() == LockTarget::Plus178;
  ShowVerdict(plus ? kLockPlusLabel : kLockMinusLabel, lockTest_->Reading().verdict);
  if (lockTest_->Reading().linkFailed) controls_->SetText(kStatusLabel, QString::fromUtf8(op_texts::kCheckLink));
}

void CVornixPCToolsDlg::WriteTestReport(OneKeyTestRecord& record) {
  // The unit's own identity text and the version edit's from the start of
  // the test come with the record; the expected values are the edits'.
  record.expectedId = ExpectedIdVerdict(members_.expectedId, record.servo);
  record.expectedVersion = ExpectedVersionVerdict(members_.expectedVersion.toStdString(), record.version);
  record.toolVersion = kVersion;
  record.testedOn = DescribeTestedOn(connection_->Libraries(), members_.adapterKind.toStdString(),
                                     members_.serialPort.toStdString());
  record.production = {controls_->Text(kSerialNumberEdit).trimmed().toStdString(),
                       production_.operatorName.toStdString(), production_.station.toStdString()};
  // The next unit's serial number comes next: a scanner types it into an empty edit.
  controls_->SetText(kSerialNumberEdit, QString());
  std::string error, writtenTo;
  const std::string path = TestReportPath().toStdString();
  const bool written = AppendTestReport(path, record, std::time(nullptr), error, &writtenTo);
  char text[1024];
  if (written && writtenTo != path) {
    std::snprintf(text, sizeof text, op_texts::kReportStartedBeside, writtenTo.c_str());
    members_.infoText = QString::fromUtf8(text) + QStringLiteral("\r\n");
    UpdateData(false);
  }
  if (written) return;
  std::snprintf(text, sizeof text, op_texts::kReportNotWritten, error.c_str());
  ShowMessage(QString::fromUtf8(text));
}

void CVornixPCToolsDlg::OpenProductionInfo() {
  CProductionInfoDlg dialog(production_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  production_ = dialog.Settings();
  if (!WriteProductionSettings(executableFolder_, production_))
    ShowMessage(QStringLiteral("设置文件无法保存：Production.ini"));
}

QString CVornixPCToolsDlg::TestReportPath() const {
  return SettingsWritePath(executableFolder_, QStringLiteral("TestReport.csv"));
}

void CVornixPCToolsDlg::ResetProductionTest() {
  session_->CancelSequence();
  ticker_->Poke();
}

// The checks read only what they compare, into their own copies: a bad value
// elsewhere in the window does not interrupt every keystroke in these edits,
// and the window's members stay as the last handler read them.
void CVornixPCToolsDlg::CheckExpectedId() {
  int servo = members_.selectedServoId, expected = members_.expectedId;
  const bool read =
      ExchangeData(*controls_, {Binding::Integer(kServoId, servo), Binding::Integer(kExpectedIdEdit, expected, 0, 255)},
                   ExchangeDirection::FromControls, messages_, this);
  // A read that failed checked nothing: the unit is not shown as matching.
  SetLabelState(kExpectedIdLabel, read && expected == servo ? kPass : kFail);
  controls_->SetText(kExpectedIdLabel, QString::fromUtf8(op_texts::kExpectedIdLabel));
}

void CVornixPCToolsDlg::CheckExpectedVersion() {
  const QString version = controls_->Text(kVersionEdit).trimmed().toLower();
  const QString expected = controls_->Text(kExpectedVersionEdit).trimmed().toLower();
  SetLabelState(kExpectedVersionLabel, version == expected ? kPass : kFail);
  controls_->SetText(kExpectedVersionLabel, QString::fromUtf8(op_texts::kExpectedVersionLabel));
}

}  // namespace vornix
