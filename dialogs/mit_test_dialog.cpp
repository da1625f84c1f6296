#include "dialogs/mit_test_dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "dialogs/control_table.h"
#include "dialogs/float_edit.h"
#include "dialogs/message_sink.h"
#include "dialogs/mit_test_controls.h"
#include "dialogs/persisted_texts.h"
#include "dialogs/servo_dialog_host.h"
#include "dialogs/settings_folder.h"
#include "ops/field_ranges.h"
#include "ops/op_texts.h"
#include "ops/servo_commands.h"
#include "transport/frame_bus.h"

namespace vornix {

using namespace mit_ids;

namespace {
const QString kOneSided = QStringLiteral("单边");
}  // namespace

CDialogMitTest::CDialogMitTest(ServoDialogHost& host, QWidget* parent)
    : QDialog(parent),
      host_(host),
      controls_(std::make_unique<ControlTable>(this, MitTestGroups(), MitTestControls())) {
  setWindowTitle(QStringLiteral("MIT协议测试"));
  ConnectHandlers();
  OnInitDialog();
}

// Its updates come to this dialog: the run must not outlive it.
CDialogMitTest::~CDialogMitTest() { host_.MitSine().Stop(); }

bool CDialogMitTest::SineRunning() const { return host_.MitSine().Running(); }

std::vector<Binding> CDialogMitTest::Bindings() {
  MitTestFields& f = fields_;
  std::vector<Binding> b;
  for (int c = 0; c < kMitChannels; ++c) {
    b.push_back(Binding::Float(kChannelEdits[c][0], f.channels[c].minimum));
    b.push_back(Binding::Float(kChannelEdits[c][1], f.channels[c].maximum));
    b.push_back(Binding::Float(kChannelEdits[c][2], f.channels[c].target));
  }
  b.push_back(Binding::Text(kCommandText, f.commandText));
  b.push_back(Binding::Float(kExpectedPosition, f.expectedPosition));
  b.push_back(Binding::Flag(kTwoPi, f.twoPiLimit));
  b.push_back(Binding::Float(kRange1, f.range1));
  b.push_back(Binding::Float(kRange2, f.range2));
  b.push_back(Binding::Float(kStopAngle, f.stopAngle));
  b.push_back(Binding::Text(kMotionStyle, f.motionStyle));
  b.push_back(Binding::Integer(kInterval, f.intervalMs));
  return b;
}

bool CDialogMitTest::ReadFields() {
  const MitTestFields before = fields_;
  if (ExchangeData(*controls_, Bindings(), ExchangeDirection::FromControls, host_.Messages(), this)) return true;
  fields_ = before;
  return false;
}

void CDialogMitTest::ShowFields() {
  ExchangeData(*controls_, Bindings(), ExchangeDirection::ToControls, host_.Messages(), this);
}

void CDialogMitTest::OnInitDialog() {
  ShowFields();
  host_.StopAnglePrinting();
  for (int id : kPersistedEdits) new CFloatEdit(controls_->As<QLineEdit>(id));
  controls_->As<QLineEdit>(kInterval)->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  MitSineOptions& options = host_.MitSine().Options();
  options.loop.store(false);
  options.velocityFeedForward.store(false);
  options.torqueFeedForward.store(false);
  settingsPath_ = SettingsFilePath(host_.ExecutableFolder(), QStringLiteral("Mitexe.ini"));
  RestoreControlTexts(*controls_, settingsPath_, kPersistedEdits);
}

void CDialogMitTest::ConnectHandlers() {
  auto click = [this](int id, auto handler) {
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this, handler);
  };
  click(kMotionButton, [this] { OnMotion(); });
  click(kEnterButton, [this] { OnEnterMotor(); });
  click(kExitButton, [this] { OnExitMotor(); });
  click(kLeaveButton, [this] { OnLeave(); });
  click(kExpectedPositionButton, [this] { OnExpectedPosition(); });
  click(kForcedPositionButton, [this] { OnForcedPosition(); });
  click(kSineButton, [this] { OnSine(); });
  MitSineOptions& options = host_.MitSine().Options();
  const std::pair<int, std::atomic<bool>*> flags[] = {{kLoop, &options.loop},
                                                      {kVelocityFeedForward, &options.velocityFeedForward},
                                                      {kTorqueFeedForward, &options.torqueFeedForward}};
  for (const auto& [id, option] : flags)
    connect(controls_->As<QAbstractButton>(id), &QAbstractButton::clicked, this,
            [flag = option](bool on) { flag->store(on); });
}

bool CDialogMitTest::SelectedServoAddressable() {
  const std::string problem = ServoAddressProblem(host_.SelectedServoId(), field_range::kMitServo);
  if (!problem.empty()) host_.Messages().ShowMessage(this, QString::fromStdString(problem));
  return problem.empty();
}

void CDialogMitTest::SendBytes(const MitBytes& bytes) {
  if (!SelectedServoAddressable()) return;
  SendMitBytes({host_.Bus(), host_.Clock(), nullptr}, host_.SelectedServoId(), bytes);
  fields_.commandText = QString::fromStdString(MitCommandText(bytes));
}

void CDialogMitTest::ShowBadField(int controlId) {
  ShowAtControl(*controls_, controlId, host_.Messages(), this, QString::fromUtf8(op_texts::kValueCannotBeEncoded));
}

void CDialogMitTest::OnMotion() {
  if (!ReadFields()) return;
  MitChannels channels = fields_.channels;
  NormalizeMitChannels(channels);
  const std::optional<MitBytes> bytes = EncodeMitCommand(channels, fields_.twoPiLimit != 0);
  if (!bytes) return ShowBadField(kChannelEdits[0][2]);
  fields_.channels = channels;
  SendBytes(*bytes);
  ShowFields();
}

void CDialogMitTest::OnEnterMotor() {
  if (!ReadFields()) return;
  SendBytes(MitEnterMotorBytes());
  ShowFields();
}

void CDialogMitTest::OnExitMotor() {
  if (!ReadFields()) return;
  SendBytes(MitExitMotorBytes());
  ShowFields();
}

void CDialogMitTest::SendPositionFrame(MitBytes (*frame)(uint16_t code)) {
  if (!ReadFields()) return;
  const std::optional<uint16_t> code = MitPositionCode(fields_.expectedPosition);
  if (!code) return ShowBadField(kExpectedPosition);
  SendBytes(frame(*code));
  ShowFields();
}

void CDialogMitTest::OnExpectedPosition() { SendPositionFrame(MitExpectedPositionBytes); }
void CDialogMitTest::OnForcedPosition() { SendPositionFrame(MitForcedPositionBytes); }

void CDialogMitTest::OnSine() {
  MitSineRun& sine = host_.MitSine();
  if (!ReadFields() || sine.Running() || !SelectedServoAddressable()) return;
  MitSineSettings settings;
  settings.servo = host_.SelectedServoId();
  settings.channels = fields_.channels;
  settings.twoPiLimit = fields_.twoPiLimit != 0;
  settings.range1 = fields_.range1;
  settings.range2 = fields_.range2;
  settings.stopAngle = fields_.stopAngle;
  settings.expectedPosition = fields_.expectedPosition;
  settings.style = fields_.motionStyle == kOneSided ? MitSineStyle::OneSided : MitSineStyle::Centre;
  settings.intervalMs = fields_.intervalMs;
  if (const std::optional<MitSineProblem> problem = CheckMitSine(settings))
    return ShowBadField(*problem == MitSineProblem::Range1 ? kRange1 : kRange2);
  const unsigned run = ++sineRun_;
  // Both run on the run's thread: what it sent is shown on this one, and
  // only while this dialog exists; its end gives the session's slot back here.
  auto observer = [this, run](const MitSineUpdate& update) {
    QMetaObject::invokeMethod(
        this, [this, run, update] { ApplySineUpdate(update, run); }, Qt::QueuedConnection);
  };
  auto ended = [this] {
    QMetaObject::invokeMethod(
        this, [this] { host_.MitSine().Finish(); }, Qt::QueuedConnection);
  };
  if (sine.Start(settings, observer, ended) == MitSineStart::ThreadFailed)
    host_.Messages().ShowMessage(this, QString::fromUtf8(op_texts::kThreadFailed));
}

void CDialogMitTest::ApplySineUpdate(const MitSineUpdate& update, unsigned run) {
  if (run != sineRun_) return;
  for (MitChannelIndex i : {MitChannelIndex::P, MitChannelIndex::V, MitChannelIndex::T, MitChannelIndex::Kd})
    Channel(fields_.channels, i).target = Channel(update.channels, i).target;
  fields_.expectedPosition = update.expectedPosition;
  fields_.stopAngle = update.stopAngle;
  fields_.commandText = QString::fromStdString(update.commandText);
  ShowFields();
}

void CDialogMitTest::EndTest(bool saveSettings) {
  if (ended_) return;
  ended_ = true;
  host_.MitSine().Stop();
  ++sineRun_;  // what the stopped run still had queued is not shown
  if (saveSettings) SaveControlTexts(*controls_, settingsPath_, host_.ExecutableFolder(), kPersistedEdits, host_.Messages(), this);
  // Whatever the fields hold: the servo must not be left holding torque.
  SendBytes(MitExitMotorBytes());
  controls_->SetText(kCommandText, fields_.commandText);
}

void CDialogMitTest::OnLeave() {
  if (!ReadFields()) return;
  EndTest(false);
  accept();
}

void CDialogMitTest::closeEvent(QCloseEvent* event) {
  closingByBox_ = true;
  QDialog::closeEvent(event);  // runs reject()
  closingByBox_ = false;
}

void CDialogMitTest::reject() {
  EndTest(closingByBox_);
  QDialog::reject();
}

}  // namespace vornix
